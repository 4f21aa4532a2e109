target_link_libraries(${BENCH_TARGET} PRIVATE doodle_share)
