# Runs one fuzzer for a bounded time (cmake -P, from the fuzz tests).
#   FUZZER  the fuzzer program
#   SEEDS   the seed corpus in the source tree: only read
#   WORK    the fuzzer's directory in the build tree: corpus/ (a copy of the seeds plus what
#           the fuzzer adds) and artifacts/ (inputs that crashed, hung or leaked)
# HALVANE_FUZZ_SECONDS in the environment sets the time in seconds; 10 when unset.
if(DEFINED ENV{HALVANE_FUZZ_SECONDS} AND NOT "$ENV{HALVANE_FUZZ_SECONDS}" STREQUAL "")
  set(seconds "$ENV{HALVANE_FUZZ_SECONDS}")
else()
  set(seconds 10)
endif()
if(NOT seconds MATCHES "^[0-9]+$" OR seconds LESS 1)
  message(FATAL_ERROR "HALVANE_FUZZ_SECONDS must be a whole number of seconds, not \"${seconds}\"")
endif()

file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
if(seeds)
  file(COPY ${seeds} DESTINATION "${WORK}/corpus")
endif()

# A fuzzer that saves files (the settings file, at every run) does so in the temporary
# directory; on a memory file system, where there is one, the saves cost no syncs to the disk.
set(environment)
if(IS_DIRECTORY /dev/shm)
  set(environment "${CMAKE_COMMAND}" -E env TMPDIR=/dev/shm)
endif()

# -timeout: one input taking longer than 10 s is a hang; -rss_limit_mb: one run needing more
# than 2 GiB is a fault too. Nothing of the source tree is written, only the copy in WORK.
math(EXPR hard_limit "${seconds} + 300")
execute_process(
  COMMAND ${environment} "${FUZZER}" "-max_total_time=${seconds}" -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${WORK}/corpus"
  WORKING_DIRECTORY "${WORK}"
  TIMEOUT ${hard_limit}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts/")
endif()
