# The online character store: the tree interface, its backends and the remote half of the repository.
doodle_add_library(doodle_store_realtime
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealtimeDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteTreeLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeferredWorker.cpp
  DEPS doodle_platform)

doodle_add_library(doodle_store_sqlite
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlite/SqliteConnection.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlite/SqliteRealtimeDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite/SqliteTree.cpp
  DEPS doodle_store_realtime
  PRIVATE_DEPS PkgConfig::SQLITE3)

doodle_add_library(doodle_store_redis
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/redis/RedisConnection.cpp ${CMAKE_CURRENT_LIST_DIR}/redis/RedisRealtimeDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/redis/RedisSlot.cpp ${CMAKE_CURRENT_LIST_DIR}/redis/RedisSlotMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/redis/RedisRouter.cpp ${CMAKE_CURRENT_LIST_DIR}/redis/RedisKeyLayout.cpp
  DEPS doodle_store_realtime
  PRIVATE_DEPS PkgConfig::HIREDIS)

# The game server's client: signed HTTP/JSON requests to doodle-brawl-server.
doodle_add_library(doodle_store_server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/RequestSigning.cpp ${CMAKE_CURRENT_LIST_DIR}/server/DeviceIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server/CurlHttpClient.cpp ${CMAKE_CURRENT_LIST_DIR}/server/ServerRealtimeDatabase.cpp
  DEPS doodle_store_realtime
  PRIVATE_DEPS PkgConfig::CURL PkgConfig::SODIUM)

# The remote half of the repository and its helpers build into doodle_store itself.
target_link_libraries(doodle_store PUBLIC doodle_store_sqlite doodle_store_redis doodle_store_server)
target_sources(doodle_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RemoteCharactorRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteOutbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteRepository.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteDatabaseFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSeeder.cpp ${CMAKE_CURRENT_LIST_DIR}/RepositoryRemote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineStore.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteLeaderboard.cpp)
