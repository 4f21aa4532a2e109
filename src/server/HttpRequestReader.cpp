/*
 * Feeds a block of bytes to a Beast parser until one request is complete, then copies its method,
 * target, headers and body into an ApiRequest. Input that is malformed, over a limit or cut short
 * comes back as an Error, and bytes after the first request are ignored.
 */
#include "server/HttpRequestReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

namespace doodle::server {

namespace http = boost::beast::http;

Result<ApiRequest> ReadHttpRequest(std::string_view bytes, size_t maxBody) {
  http::request_parser<http::string_body> parser;
  parser.body_limit(maxBody);
  parser.header_limit(8 * 1024);
  // Lets one put go on from the header into the body instead of stopping between them.
  parser.eager(true);
  boost::beast::error_code ec;
  size_t used = 0;
  while (used < bytes.size() && !parser.is_done()) {
    const size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
    if (ec == http::error::need_more) break;
    if (ec) return Error{"not a valid request: " + ec.message()};
    if (n == 0) break;
    used += n;
  }
  // Running out of bytes is not yet an error: put_eof decides whether the message may end here.
  if (!parser.is_done()) {
    parser.put_eof(ec);
    if (ec || !parser.is_done()) return Error{"the request is incomplete"};
  }
  const auto& message = parser.get();
  ApiRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    std::string name(field.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers[std::move(name)] = std::string(field.value());
  }
  request.body = message.body();
  request.address = "127.0.0.1";
  return request;
}

}  // namespace doodle::server
