target_link_libraries(${BENCH_TARGET} PRIVATE doodle_store doodle_platform PkgConfig::SQLITE3)
