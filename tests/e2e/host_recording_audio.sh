#!/usr/bin/env bash
# Screen recording with sound through the real host and a private PulseAudio server started here
# (a null output and a null input, in a scratch runtime folder: the user's server is never
# touched). System audio and the microphone are supported; about two seconds recorded with both,
# while a tone plays, give an H.264 video and two AAC tracks, 48 kHz stereo, that end with the
# pictures: the system's track holds the tone, the microphone's (a silent input) silence.
# Then the server is killed in the middle of a second recording: the recording goes on, the host
# warns, and the movie keeps its pictures and both tracks, silent from the kill on, to its end.
set -euo pipefail
host=$1 toolkit=$2 probe=$3 recorder=$4
. "$(dirname "$0")/probe_host.sh"
command -v ffprobe >/dev/null || { echo "SKIP: ffprobe is not installed"; exit 77; }
for tool in pulseaudio pacat ffmpeg; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
probe_test_begin

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/pulse-test
# Without a display or a session bus the server cannot start a bus daemon of its own.
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --disable-shm=yes \
    --load=module-null-sink --load=module-null-source \
    --load="module-native-protocol-unix socket=$socket" >"$work/pulse.log" 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true
      rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
wait_until 30 test -S "$socket" || { cat "$work/pulse.log"; fail "the private PulseAudio server did not start"; }
export PULSE_SERVER=unix:$socket

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
cp "$recorder" "$work/tree/lib/"
probe_start rec "$work/tree"

capabilities=$(probe_call rec getRecordingCapabilities)
grep -q '"systemAudioSupported":true' <<<"$capabilities" ||
    fail "system audio unsupported with a server: $capabilities"
grep -q '"microphoneSupported":true' <<<"$capabilities" ||
    fail "microphone unsupported with a server: $capabilities"

# A tone on the default output, for as long as the recording lasts.
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=6 -f s16le -ac 2 -ar 48000 - {rec_fd}>&- |
    pacat --playback --format=s16le --rate=48000 --channels=2 {rec_fd}>&- &
tone_pid=$!

movie=$work/movies/talk.mp4
started=$(probe_call rec startRecording \
    "{\"outputPath\":\"$movie\",\"target\":{\"displayId\":\"screen-0\"},\"width\":640,\"height\":480,\"fps\":15,\"includeSystemAudio\":true,\"includeMicrophone\":true}")
grep -q '"ok":true' <<<"$started" || fail "start failed: $started"
# The sleeps are the recording's length (two seconds of pictures), not a wait for a result.
xdotool mousemove 300 300 && sleep 1 && xdotool mousemove 600 400 && sleep 1
stopped=$(probe_call rec stopRecording)
grep -q '"phase":"completed"' <<<"$stopped" || fail "stop: $stopped"

streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,sample_rate,channels \
    -of csv=p=0 "$movie" || true)
[ "$streams" = $'h264,video\naac,audio,48000,2\naac,audio,48000,2' ] || fail "streams: $streams"
# track_ends MOVIE: where each track ends, "VIDEO SYSTEM MICROPHONE" in seconds: the last picture
# shows for 1/15 s, a sound packet for its duration.
track_ends() {
    ffprobe -v error -show_entries packet=stream_index,pts_time,duration_time -of csv=p=0 \
        "$1" | awk -F, '
        { end = $2 + ($1 == 0 ? 1 / 15 : ($3 == "N/A" ? 0 : $3)); if (end > last[$1]) last[$1] = end }
        END { printf "%.3f %.3f %.3f\n", last[0], last[1], last[2] }'
}
read -r video system microphone <<<"$(track_ends "$movie")"
awk -v v="$video" 'BEGIN { exit !(v >= 1.5 && v <= 60) }' || fail "video ends at $video"
echo "video ends at $video s, the sound tracks at $system s and $microphone s"
for sound in "$system" "$microphone"; do
    awk -v v="$video" -v a="$sound" 'BEGIN { d = a - v; exit !(d > -0.25 && d < 0.25) }' ||
        fail "a sound track ends at $sound, the video at $video"
done

# loudness TRACK [MOVIE [FFMPEG INPUT OPTIONS...]]: the mean volume of an audio track, in dB.
loudness() {
    local track=$1 file=${2:-$movie}
    ffmpeg -v info -nostats "${@:3}" -i "$file" -map "0:a:$track" -af volumedetect -f null - 2>&1 |
        sed -n 's/.*mean_volume: \(-*[0-9.]*\) dB.*/\1/p'
}
system_db=$(loudness 0)
microphone_db=$(loudness 1)
echo "system audio ${system_db:-?} dB, microphone ${microphone_db:-?} dB"
awk -v s="$system_db" 'BEGIN { exit !(s != "" && s > -40) }' ||
    fail "the tone is missing from the system audio track (${system_db:-?} dB)"
awk -v m="$microphone_db" 'BEGIN { exit !(m != "" && m < -80) }' ||
    fail "the silent microphone's track is not silent (${microphone_db:-?} dB)"

wait "$tone_pid" || true
kill -0 "$pulse_pid" 2>/dev/null || fail "the PulseAudio server went away"

# The sound server dies a second into a recording.
orphan=$work/movies/orphan.mp4
started=$(probe_call rec startRecording \
    "{\"outputPath\":\"$orphan\",\"target\":{\"displayId\":\"screen-0\"},\"width\":640,\"height\":480,\"fps\":15,\"includeSystemAudio\":true,\"includeMicrophone\":true}")
grep -q '"ok":true' <<<"$started" || fail "start before the server's end failed: $started"
# The sleep is a second of recording before the server goes, not a wait for a result.
xdotool mousemove 300 300 && sleep 1
kill -9 "$pulse_pid"
wait "$pulse_pid" 2>/dev/null || true
both_captures_stopped() { [ "$(grep -c 'capture stopped' "$work/rec.err" || true)" -ge 2 ]; }
wait_until 30 both_captures_stopped || true
grep -q '^corvane-board: System audio capture stopped (.*); the recording goes on with silence on its track\.$' \
    "$work/rec.err" || fail "no warning for the system audio: $(cat "$work/rec.err")"
grep -q '^corvane-board: Microphone capture stopped (.*); the recording goes on with silence on its track\.$' \
    "$work/rec.err" || fail "no warning for the microphone: $(cat "$work/rec.err")"
xdotool mousemove 600 400 && sleep 1
stopped=$(probe_call rec stopRecording)
grep -q '"phase":"completed"' <<<"$stopped" || fail "stop after the server's end: $stopped"
streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,sample_rate,channels \
    -of csv=p=0 "$orphan" || true)
[ "$streams" = $'h264,video\naac,audio,48000,2\naac,audio,48000,2' ] ||
    fail "streams after the server's end: $streams"
read -r video system microphone <<<"$(track_ends "$orphan")"
echo "without the server: video ends at $video s, the sound tracks at $system s and $microphone s"
awk -v v="$video" 'BEGIN { exit !(v >= 1.5 && v <= 60) }' || fail "the video lost its end: $video"
for sound in "$system" "$microphone"; do
    awk -v v="$video" -v a="$sound" 'BEGIN { d = a - v; exit !(d > -0.25 && d < 0.25) }' ||
        fail "without the server a sound track ends at $sound, the video at $video"
done
# The tone would still be playing: its last half second is the silence put in its place.
tail_db=$(loudness 0 "$orphan" -sseof -0.5)
awk -v s="$tail_db" 'BEGIN { exit !(s != "" && s < -80) }' ||
    fail "the system audio track is not silent after the server's end (${tail_db:-?} dB)"

probe_stop rec
[ "$probe_status" -eq 0 ] || fail "host exit status $probe_status"
probe_test_end host_recording_audio
