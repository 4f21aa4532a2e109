# The JSON library comparison links all three candidates next to our own layer.
target_link_libraries(${BENCH_TARGET} PRIVATE doodle_core doodle_platform doodle_rapidjson
  nlohmann_json::nlohmann_json PkgConfig::SIMDJSON)
