#include "core/documents/ticket_data.h"

#include <gtest/gtest.h>

#include <string>

namespace pos {
namespace {

TEST(TicketData, NamesAreCutWhereAWordEndsAndSaySo) {
    struct Case {
        const char* name;
        std::size_t room;
        const char* shown;
    };
    const Case cases[] = {
        // The cut would leave "2" of "250 g", which reads as a quantity.
        {"Mortadela rebanada 250 g", 20, "Mortadela rebanada…"},
        {"Harina Precocida Extra Fina", 20, "Harina Precocida…"},
        {"Queso Blanco", 20, "Queso Blanco"},
        {"Exactamente veinte c", 20, "Exactamente veinte c"},
        // A space right at the cut keeps the whole word before it.
        {"Pan de jamón grande y más", 13, "Pan de jamón…"},
        // Accents are characters, not bytes.
        {"Ñoño pequeño con ñame", 16, "Ñoño pequeño…"},
        // One word longer than the room is cut inside it.
        {"Supercalifragilístico", 10, "Supercali…"},
        {"Pan", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut_on_word(c.name, c.room), c.shown) << c.name << " in " << c.room;
}

}  // namespace
}  // namespace pos
