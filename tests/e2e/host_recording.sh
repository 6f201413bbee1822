#!/usr/bin/env bash
# Screen recording through the real host: "startRecording" for the virtual display, about two
# seconds of capture, "stopRecording"; the movie is H.264 4:2:0 at the asked (even) size. The
# statuses reach the recording-events channel before the replies. Without a PulseAudio server
# (none is started: the user's is never touched) audio is unsupported, and a start that asks for
# it is refused. An existing movie survives a refused start; a folder at the path is refused.
# Quitting while recording leaves a complete movie. Without the recording module beside it the
# host runs and says that nothing can be recorded, and why. The partial file a host killed while recording
# leaves behind is removed when the next recording starts in that folder.
set -euo pipefail
host=$1 toolkit=$2 probe=$3 recorder=$4
. "$(dirname "$0")/probe_host.sh"
probe_test_begin
command -v ffprobe >/dev/null || { echo "SKIP: ffprobe is not installed"; exit 77; }

# No PulseAudio: a private runtime folder without a server, and no autospawn.
export XDG_RUNTIME_DIR=$work/runtime PULSE_SERVER=unix:$work/runtime/none
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# Without the recording module: recording is unsupported and says why; the rest works.
probe_tree "$work/bare" "$host" "$toolkit" "$probe"
probe_start bare "$work/bare"
missing="Screen recording is unavailable: the recording module is missing: $work/bare/lib/libcorvane_recorder.so."
capabilities=$(probe_call bare getRecordingCapabilities)
grep -q '"screenCaptureSupported":false' <<<"$capabilities" ||
    fail "screen capture supported without the module: $capabilities"
grep -qF "\"note\":\"$missing\"" <<<"$capabilities" || fail "no reason without the module: $capabilities"
refused=$(probe_call bare startRecording \
    "{\"outputPath\":\"$work/bare.mp4\",\"target\":{\"displayId\":\"screen-0\"}}")
grep -qF "\"code\":\"unsupported\"" <<<"$refused" && grep -qF "\"message\":\"$missing\"" <<<"$refused" ||
    fail "start without the module: $refused"
grep -qxF "corvane-board: $missing" "$work/bare.err" || fail "the missing module was not logged: $(cat "$work/bare.err")"
state=$(probe_call bare getCapabilities)
grep -q '"ok":true' <<<"$state" || fail "the window does not answer without the module: $state"
[ -n "$(overlay_window)" ] || fail "no overlay window without the module"
probe_stop bare
[ "$probe_status" -eq 0 ] || fail "host exit status $probe_status without the module"
[ -e "$work/bare.mp4" ] && fail "a movie was written without the module"

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
cp "$recorder" "$work/tree/lib/"
probe_start rec "$work/tree"

capabilities=$(probe_call rec getRecordingCapabilities)
grep -q '"screenCaptureSupported":true' <<<"$capabilities" ||
    fail "screen capture unsupported: $capabilities"
grep -q '"systemAudioSupported":false' <<<"$capabilities" ||
    fail "system audio supported without a server: $capabilities"
grep -q '"overlayCapturePolicy":"includeOverlay"' <<<"$capabilities" ||
    fail "overlay policy: $capabilities"

movie=$work/movies/take.mp4
mkdir -p "$work/movies"
echo "an earlier movie" >"$movie"
refused=$(probe_call rec startRecording \
    "{\"outputPath\":\"$movie\",\"target\":{\"displayId\":\"screen-0\"},\"includeSystemAudio\":true}")
grep -q '"code":"unsupported"' <<<"$refused" || fail "audio start not refused: $refused"
[ "$(cat "$movie")" = "an earlier movie" ] || fail "a refused start touched the existing movie"

mkdir -p "$work/folder.mp4/inside"
refused=$(probe_call rec startRecording \
    "{\"outputPath\":\"$work/folder.mp4\",\"target\":{\"displayId\":\"screen-0\"}}")
grep -q '"message":"Failed to prepare recording output: ' <<<"$refused" ||
    fail "a folder at the path was not refused: $refused"
[ -d "$work/folder.mp4/inside" ] || fail "the folder at the path was touched"

before=$(probe_lines rec)
probe_send rec '{"listen":"recording_events"}'
probe_wait rec "$before" '"phase":"idle"' >/dev/null || fail "no idle status on listen"

before=$(probe_lines rec)
started=$(probe_call rec startRecording \
    "{\"outputPath\":\"$movie\",\"target\":{\"displayId\":\"screen-0\"},\"width\":641,\"height\":479,\"fps\":15}")
grep -q '"ok":true' <<<"$started" || fail "start failed: $started"
grep -q '"phase":"recording"' <<<"$started" || fail "start status: $started"
event=$(tail -n +"$((before + 1))" "$work/rec.out" | grep -n -m1 '"phase":"recording"' | cut -d: -f1)
reply=$(tail -n +"$((before + 1))" "$work/rec.out" | grep -n -m1 '"reply":"startRecording"' | cut -d: -f1)
[ -n "$event" ] && [ "$event" -lt "$reply" ] || fail "no recording status before the start reply"

busy=$(probe_call rec startRecording "{\"outputPath\":\"$work/other.mp4\",\"target\":{\"displayId\":\"screen-0\"}}")
grep -q 'A recording session is already active.' <<<"$busy" || fail "second start: $busy"

# The sleeps are the recording's length (two seconds of pictures), not a wait for a result.
xdotool mousemove 300 300 && sleep 1 && xdotool mousemove 600 500 && sleep 1
[ "$(cat "$movie")" = "an earlier movie" ] || fail "the movie was replaced before it was complete"

before=$(probe_lines rec)
stopped=$(probe_call rec stopRecording)
grep -q '"phase":"completed"' <<<"$stopped" || fail "stop: $stopped"
grep -q '"event":"recording_events","value":{"phase":"completed"' <<<"$(tail -n +"$((before + 1))" "$work/rec.out")" ||
    fail "no completed status on the events channel"
again=$(probe_call rec stopRecording)
grep -q 'No active recording session.' <<<"$again" || fail "stop after the end: $again"

stream=$(ffprobe -v error -select_streams v:0 -count_frames \
    -show_entries stream=codec_name,pix_fmt,width,height,nb_read_frames -of csv=p=0 "$movie" || true)
IFS=, read -r codec width height format frames <<<"$stream" || true
[ "$codec" = h264 ] || fail "codec: $stream"
[ "$format" = yuv420p ] || fail "pixel format: $stream"
[ "$width" = 640 ] && [ "$height" = 478 ] || fail "size: $stream"
[ "${frames:-0}" -gt 10 ] || fail "frames: $stream"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$movie" || echo 0)
awk -v d="$duration" 'BEGIN { exit !(d >= 1.5 && d <= 60) }' || fail "duration $duration"
grep -q '\.part$' <<<"$(ls "$work/movies")" && fail "a partial file was left: $(ls "$work/movies")"

probe_stop rec
[ "$probe_status" -eq 0 ] || fail "host exit status $probe_status"

# Quitting while recording finishes the movie first.
probe_start quit "$work/tree"
left=$work/movies/left.mov
started=$(probe_call quit startRecording \
    "{\"outputPath\":\"$left\",\"target\":{\"displayId\":\"screen-0\"},\"containerFormat\":\"mov\"}")
grep -q '"ok":true' <<<"$started" || fail "second start failed: $started"
sleep 1 # a second of recording to finish
probe_stop quit
[ "$probe_status" -eq 0 ] || fail "host exit status $probe_status after quitting while recording"
grep -q mov <<<"$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$left")" ||
    fail "no playable movie after quitting while recording: $(ls "$work/movies")"
# Killed while recording: the partial file stays until the next recording in that folder.
probe_start killed "$work/tree"
started=$(probe_call killed startRecording \
    "{\"outputPath\":\"$work/movies/killed.mp4\",\"target\":{\"displayId\":\"screen-0\"}}")
grep -q '"ok":true' <<<"$started" || fail "start before the kill failed: $started"
kill -9 "$killed_pid"
probe_stop killed
leftover=$(cd "$work/movies" && ls killed.mp4.??????.part 2>/dev/null || true)
[ -n "$leftover" ] || fail "the killed recording left no partial file: $(ls "$work/movies")"
echo "a partial file from a writer that is gone" >"$work/movies/unrelated.part"
probe_start next "$work/tree"
started=$(probe_call next startRecording \
    "{\"outputPath\":\"$work/movies/next.mp4\",\"target\":{\"displayId\":\"screen-0\"}}")
grep -q '"ok":true' <<<"$started" || fail "start after the kill failed: $started"
[ -n "$leftover" ] && [ -e "$work/movies/$leftover" ] && fail "the killed recording's $leftover is still there"
[ -e "$work/movies/unrelated.part" ] || fail "a file of another pattern was removed"
stopped=$(probe_call next stopRecording)
grep -q '"phase":"completed"' <<<"$stopped" || fail "stop after the kill: $stopped"
probe_stop next
[ "$probe_status" -eq 0 ] || fail "host exit status $probe_status after the kill"
grep -q '\.part$' <<<"$(ls "$work/movies" | grep -v '^unrelated')" &&
    fail "partial files were left: $(ls "$work/movies")"
probe_test_end host_recording
