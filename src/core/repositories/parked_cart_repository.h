#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"
#include "core/records/parked_cart_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

// The terminal's tabs parked per user (carrito_temporal), one row per user
// and tab, so that a till closed with sales open finds them at the next login.
// Every failure is logged and answered, never taken for "nothing parked".
class ParkedCartRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    // Inserts the tab's text or replaces it; the server stamps the time.
    Result save_temp_cart(std::int64_t usuario_id, std::int64_t tab_id, const std::string& data);
    // The user's tabs by tab number.
    ParkedCarts get_temp_carts(std::int64_t usuario_id);
    Result delete_temp_cart(std::int64_t usuario_id, std::int64_t tab_id);
    Result clear_temp_carts(std::int64_t usuario_id);
};

}  // namespace pos
