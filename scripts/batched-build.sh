# Sourced: BATCHED_BUILD, the CMake options of a build made whole at once (the tests', the
# package's). It compiles eight files of a target to a unit (Qt's, GoogleTest's and the standard
# library's headers are then parsed once per batch: the build takes half the time); a developer's
# own build compiles file by file, so that an edit recompiles one file. Names local to a source
# file must therefore be unique within its target, which these builds check.
BATCHED_BUILD=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)
