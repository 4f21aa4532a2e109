if(TARGET doodle_app)
  target_link_libraries(${BENCH_TARGET} PRIVATE doodle_app doodle_strategy_scene)
else()
  # Without the game (a sanitizer build) there is no renderer to measure.
  set_target_properties(${BENCH_TARGET} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
