target_link_libraries(${BENCH_TARGET} PRIVATE doodle_core doodle_platform PkgConfig::SPNG)
