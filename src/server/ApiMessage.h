#pragma once

#include <map>
#include <string>

namespace doodle::server {

// One request as the API sees it, apart from the transport; header names are lower case.
struct ApiRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;
  std::string body;
  std::string address;

  const std::string* Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
  }
};

struct ApiResponse {
  int status = 200;
  std::string body;
  // For the request log: the signed-in device, when there was one.
  std::string deviceId;
};

}  // namespace doodle::server
