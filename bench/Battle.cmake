target_link_libraries(${BENCH_TARGET} PRIVATE doodle_battle)
target_link_libraries(${BENCH_TARGET} PRIVATE doodle_battle_scene)
