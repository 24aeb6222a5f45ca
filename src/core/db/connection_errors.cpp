/*
 * Sorts MySQL client and server error codes into kinds of link failure and answers two questions
 * from that one sorting. link_failure maps a code to a LinkFailure; connection_failure_text turns
 * the kind into the sentence the user reads, and is_node_failure tells ConnectionPool whether
 * trying another server makes sense. Since both go through the same mapping, moving a code to
 * another kind changes the wording and can also change when the pool switches servers. Nothing
 * here keeps state, so calls may come in any order.
 */
#include "core/db/connection_errors.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include "core/db/database_connection.h"

namespace pos {

namespace {

constexpr unsigned CLIENT_INTERACTION_TIMEOUT = 4031;      // ER_CLIENT_INTERACTION_TIMEOUT
constexpr unsigned NODE_NOT_READY = ER_UNKNOWN_COM_ERROR;  // wsrep: node not ready

// What became of the link, whatever the code that says it.
enum class LinkFailure {
    // Not a link failure: connection_failure_text then answers nothing and is_node_failure answers
    // false.
    none,
    unreachable,
    unknown_host,
    lost,
    shutting_down,
    idle_closed,
    refused_account,
    database_refused,
    unknown_database,
    host_not_allowed,
    host_blocked,
    too_many,
    not_in_cluster,
};

// Several codes share a kind when the user has the same thing to do about them. Codes from the
// client library (CR_) and from the server (ER_) are both accepted, as their number ranges do not
// overlap.
LinkFailure link_failure(unsigned code) {
    switch (code) {
        case CR_SOCKET_CREATE_ERROR:
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_IPSOCK_ERROR:
        case CR_SERVER_HANDSHAKE_ERR:
        case CR_SSL_CONNECTION_ERROR:
            return LinkFailure::unreachable;
        case CR_UNKNOWN_HOST:
            return LinkFailure::unknown_host;
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        // A killed session counts as lost although the server may still be running;
        // ConnectionPool::server_failed tries the same server again before it switches, unless the
        // server was stalled.
        case ER_CONNECTION_KILLED:
        case ER_NET_READ_ERROR:
        case ER_NET_READ_INTERRUPTED:
        case ER_NET_ERROR_ON_WRITE:
        case ER_NET_WRITE_INTERRUPTED:
            return LinkFailure::lost;
        case ER_SERVER_SHUTDOWN:
            return LinkFailure::shutting_down;
        // Kept apart from lost because the server is still there: the user is only told to try
        // again, and is_node_failure stays false.
        case CLIENT_INTERACTION_TIMEOUT:
            return LinkFailure::idle_closed;
        case ER_ACCESS_DENIED_ERROR:
        case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
            return LinkFailure::refused_account;
        case ER_DBACCESS_DENIED_ERROR:
            return LinkFailure::database_refused;
        case ER_BAD_DB_ERROR:
            return LinkFailure::unknown_database;
        case ER_HOST_NOT_PRIVILEGED:
            return LinkFailure::host_not_allowed;
        case ER_HOST_IS_BLOCKED:
            return LinkFailure::host_blocked;
        case ER_CON_COUNT_ERROR:
        case ER_TOO_MANY_USER_CONNECTIONS:
        case ER_USER_LIMIT_REACHED:
            return LinkFailure::too_many;
        case NODE_NOT_READY:
            return LinkFailure::not_in_cluster;
        // Any unlisted code, such as a syntax error or a duplicate key, and 0 as well, lands here.
        default:
            return LinkFailure::none;
    }
}

}  // namespace

// In the other kinds the server did answer, so the pool rethrows instead of moving on. For
// example, ER_CON_COUNT_ERROR becomes too_many, gives false, and open_on_current passes the error
// to the caller.
bool is_node_failure(unsigned code) noexcept {
    switch (link_failure(code)) {
        case LinkFailure::unreachable:
        case LinkFailure::unknown_host:
        case LinkFailure::lost:
        case LinkFailure::shutting_down:
        case LinkFailure::not_in_cluster:
            return true;
        // A kind added to LinkFailure falls here silently and counts as no node failure until it
        // is listed above.
        default:
            return false;
    }
}

// Host "db1" with port 3306 gives "db1:3306". ConnectionPool also compares this text with a
// connection's server() to see whether it belongs to the current server, so the format matters
// beyond the messages.
std::string server_address(const ConnectionSettings& settings) {
    return settings.host + ":" + std::to_string(settings.port);
}

std::optional<std::string> connection_failure_text(unsigned code, const std::string& server,
                                                   const std::string& database) {
    // Two spellings of the same phrase: lower case inside a sentence, capital at its start.
    const std::string the_server = "el servidor de base de datos " + server;
    const std::string The_server = "El servidor de base de datos " + server;
    const std::string the_database = "la base de datos «" + database + "»";
    switch (link_failure(code)) {
        case LinkFailure::none:
            return std::nullopt;
        case LinkFailure::unreachable:
            return "No se pudo conectar con " + the_server +
                   ": compruebe que el servidor esté encendido y que este equipo tenga red, y "
                   "vuelva a intentarlo";
        case LinkFailure::unknown_host:
            return "No se encontró " + the_server +
                   ": revise el nombre del servidor en la configuración y la conexión a la red";
        case LinkFailure::lost:
            return "Se perdió la conexión con " + the_server +
                   ": compruebe que el servidor siga encendido y que la red funcione antes de "
                   "repetir la operación";
        case LinkFailure::shutting_down:
            return The_server +
                   " se está apagando: espere a que vuelva a estar en marcha y vuelva a intentarlo";
        case LinkFailure::idle_closed:
            return The_server + " cerró la conexión por inactividad: vuelva a intentarlo";
        case LinkFailure::refused_account:
            return The_server +
                   " rechazó el usuario o la contraseña: revise los datos de acceso en la "
                   "configuración o avise al administrador del sistema";
        case LinkFailure::database_refused:
            return "El usuario no tiene permiso sobre " + the_database + " en " + the_server +
                   ": pida al administrador del sistema que le dé acceso";
        case LinkFailure::unknown_database:
            return "No existe " + the_database + " en " + the_server +
                   ": revise el nombre de la base de datos en la configuración o avise al "
                   "administrador del sistema";
        case LinkFailure::host_not_allowed:
            return The_server +
                   " no admite conexiones desde este equipo: pida al administrador del sistema "
                   "que lo autorice";
        case LinkFailure::host_blocked:
            return The_server +
                   " bloqueó este equipo por demasiadas conexiones fallidas: pida al "
                   "administrador del sistema que lo desbloquee (FLUSH HOSTS)";
        case LinkFailure::too_many:
            return The_server +
                   " no admite más conexiones ahora: cierre el programa en las cajas que no se "
                   "usen o espere un momento, y vuelva a intentarlo";
        case LinkFailure::not_in_cluster:
            return The_server +
                   " no está sincronizado con los demás servidores: espere a que se una de nuevo "
                   "o avise al administrador del sistema";
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a sentence; such a
    // kind would end here without text.
    return std::nullopt;
}

// The pool throws this with CR_SERVER_LOST when a ping runs out of time and there is no second
// server to turn to.
std::string server_stalled_message(unsigned seconds, const std::string& server) {
    return "El servidor de base de datos " + server + " no responde (" + std::to_string(seconds) +
           " s sin respuesta): espere un momento y vuelva a intentarlo; si sigue así, compruebe "
           "el servidor";
}

}  // namespace pos
