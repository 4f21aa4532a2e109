#pragma once

#include <string_view>

#include "engine/Result.h"
#include "server/ApiMessage.h"

namespace doodle::server {

// One HTTP/1.1 request from bytes, with the server's limits (the same parser the server reads
// connections with); for the fuzzer and tools.
Result<ApiRequest> ReadHttpRequest(std::string_view bytes, size_t maxBody);

}  // namespace doodle::server
