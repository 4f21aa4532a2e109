target_link_libraries(${BENCH_TARGET} PRIVATE doodle_strategy box2d::box2d)
