#pragma once

#include <optional>
#include <string>

namespace pos {

struct ConnectionSettings;

// "host:port", as the messages name the server.
std::string server_address(const ConnectionSettings& settings);

// The one Spanish sentence a user reads when the link to the server itself
// failed (cannot connect, lost, gone away, refused account, unknown database,
// too many connections, ...): it names the server and says what to do.
// Nothing for any other error, whose own text stays. `database` is named by
// the errors about it.
std::optional<std::string> connection_failure_text(unsigned code, const std::string& server,
                                                   const std::string& database);

// After the server gave no answer within `seconds`: "El servidor de base de
// datos {server} no responde (N s sin respuesta): ...".
std::string server_stalled_message(unsigned seconds, const std::string& server);

}  // namespace pos
