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

// Error codes that say the server itself is lost to this till: it cannot be
// reached, the link to it broke, it is shutting down, or it is a cluster node
// that left the synced group (1047, ER_UNKNOWN_COM_ERROR: "WSREP has not yet
// prepared node for application use").
bool is_node_failure(unsigned code) noexcept;

// After the server gave no answer within `seconds`: "El servidor de base de
// datos {server} no responde (N s sin respuesta): ...".
std::string server_stalled_message(unsigned seconds, const std::string& server);

}  // namespace pos
