/*
 * Builds what a ticket says from the shop's configuration record and the terminal's cart, and
 * shortens product names to a width counted in characters. Gaps in the configuration are filled
 * here, so a ticket always has text for its heading. The functions share no state and can be
 * called in any order.
 */
#include "core/documents/ticket_data.h"

#include "core/base/config_keys.h"

namespace pos {
namespace {

const char* const ELLIPSIS = "…";

std::string text_of(const RowRecord& config, std::string_view key) {
    const Value* v = config.find(key);
    return v ? v->to_string() : std::string();
}

std::string or_default(std::string text, const char* fallback) {
    return text.empty() ? std::string(fallback) : text;
}

// Where each character starts (a UTF-8 continuation byte starts none), and
// the end of the text after them.
std::vector<std::size_t> character_starts(std::string_view utf8) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(utf8.size());
    return starts;
}

}  // namespace

TicketCompany ticket_company(const std::optional<RowRecord>& config) {
    if (!config || config->empty())
        return {"Mi Negocio POS", "J-00000000-0", "Calle Principal", "0000-0000000"};
    return {or_default(text_of(*config, config_key::EMPRESA_NOMBRE), "Mi Negocio"),
            or_default(text_of(*config, config_key::EMPRESA_RIF), "N/A"),
            or_default(text_of(*config, config_key::EMPRESA_DIRECCION), "N/A"),
            or_default(text_of(*config, config_key::EMPRESA_TELEFONO), "N/A")};
}

std::vector<TicketLine> ticket_lines(const std::vector<CartLine>& carrito) {
    std::vector<TicketLine> lines;
    lines.reserve(carrito.size());
    for (const CartLine& item : carrito)
        lines.push_back({item.cantidad.to_plain_string(), item.nombre, item.line_total()});
    return lines;
}

std::string cut_on_word(std::string_view utf8, std::size_t max_chars) {
    const std::vector<std::size_t> starts = character_starts(utf8);
    // The last entry is the end of the text, not a character, so it is not counted.
    const std::size_t count = starts.size() - 1;
    if (count <= max_chars) return std::string(utf8);
    if (max_chars == 0) return {};
    // The ellipsis takes one character of the room.
    const std::size_t room = max_chars - 1;
    // Stays at the full room when no space is found, which cuts inside a long first word.
    std::size_t keep = room;
    // The search starts at the room itself, so a word that ends exactly there is kept whole.
    // "Mortadela rebanada 250 g" with 20 characters has room 19; the space at 18 is found and
    // "Mortadela rebanada…" comes out.
    for (std::size_t i = room; i > 0; --i) {
        if (utf8[starts[i]] == ' ') {
            keep = i;
            break;
        }
    }
    std::size_t end = starts[keep];
    while (end > 0 && utf8[end - 1] == ' ') --end;
    // Also reached with max_chars 1, where the room is 0 and only the ellipsis is left.
    if (end == 0) end = starts[room];  // a first word longer than the room
    return std::string(utf8.substr(0, end)) + ELLIPSIS;
}

}  // namespace pos
