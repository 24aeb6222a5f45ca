#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"

namespace pos {

// The open session of the till's drawer as callers see it.
struct CajaAbiertaRow {
    std::int64_t caja_id = 1;     // the drawer: 1 is the shop's shared register
    std::int64_t usuario_id = 0;  // the user who asked
    std::string fecha_apertura;   // "YYYY-MM-DD HH:MM:SS"
    std::string fecha_cierre;     // always empty
    Money monto_inicial;          // the opening amount in dollars, as typed
    Money monto_actual;           // the dollars in cash the drawer should hold now
    Money total_efectivo;         // the same
    std::string estado = "abierta";
    std::int64_t sesion_id = 0;
    Money monto_inicial_bs;  // the opening amount in bolívares, as typed
    Money efectivo_bs;       // the bolívares in cash the drawer should hold now
    friend bool operator==(const CajaAbiertaRow&, const CajaAbiertaRow&) = default;
};

// One method and currency of a session: the sums of its ledger rows by kind,
// each in that currency (change and voids negative).
struct CajaMetodoResumen {
    std::int64_t metodo_pago_id = 0;  // 0: a method known by name only
    std::string metodo;
    Currency moneda = Currency::usd;
    bool efectivo = false;
    Money apertura;
    Money ventas;
    int lineas = 0;  // payment lines
    Money cambio;
    Money abonos;
    Money anulaciones;
    Money contado;  // the count (cash only, at the close)
    // Everything but the count: what the method holds now.
    Money neto() const { return apertura + ventas + cambio + abonos + anulaciones; }
    friend bool operator==(const CajaMetodoResumen&, const CajaMetodoResumen&) = default;
};

// The X (running) or Z (at the close) summary of one session.
struct CajaResumen {
    std::int64_t sesion_id = 0;
    std::int64_t caja_id = 1;
    bool cerrada = false;
    std::string apertura;  // "YYYY-MM-DD HH:MM:SS"
    std::string cierre;    // empty while open
    std::string terminal_apertura;
    std::string terminal_cierre;
    std::string usuario_apertura;  // the user's name
    std::string usuario_cierre;
    int ventas = 0;                          // sales with payment lines in the session
    int anuladas = 0;                        // sales voided out of it
    std::vector<CajaMetodoResumen> metodos;  // by method name, then currency
    Money igtf;                              // IGTF of the session's sales, in dollars
    // Per currency: the cash the drawer should hold, and what was counted.
    Money esperado_usd;
    Money esperado_bs;
    std::optional<Money> contado_usd;
    std::optional<Money> contado_bs;
    Money inicial_usd;
    Money inicial_bs;
    friend bool operator==(const CajaResumen&, const CajaResumen&) = default;
};

}  // namespace pos
