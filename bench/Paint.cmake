target_link_libraries(${BENCH_TARGET} PRIVATE doodle_paint)
target_link_libraries(${BENCH_TARGET} PRIVATE doodle_store)
