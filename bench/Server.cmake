target_link_libraries(${BENCH_TARGET} PRIVATE doodle_server doodle_server_load)
add_dependencies(${BENCH_TARGET} doodle-brawl-server)
target_compile_definitions(${BENCH_TARGET} PRIVATE DOODLE_SERVER_BINARY="$<TARGET_FILE:doodle-brawl-server>")
