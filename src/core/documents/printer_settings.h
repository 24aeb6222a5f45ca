#pragma once

// The receipt printer of one till, as settings.json keeps it under
// "printer" (each till has its own file, so its own printer):
//   kind            "none" (PDF tickets only, the default), "network",
//                   "usb" or "cups"
//   host, port      the network printer (raw TCP, port 9100 by default)
//   device          the USB printer class device, e.g. /dev/usb/lp0
//   queue           the CUPS queue that takes raw jobs; cups_server its
//                   host:port when not the default server
//   width_mm        58 or 80 (32 or 48 columns of font A)
//   drawer_pin      2 or 5; pulse_on_ms, pulse_off_ms the pulse
//   status_polling  ask the paper sensor before each job (off by default:
//                   some brands answer nothing or misread the request)
//   qr_mode         "native" (the printer's GS ( k) or "raster" (drawn dots,
//                   for printers without the command)
//   connect_timeout_ms, io_timeout_ms  the short waits of each transport

#include <string>

#include <nlohmann/json.hpp>

namespace pos {

struct PrinterSettings {
    enum class Kind { None, Network, Usb, Cups };
    enum class QrMode { Native, Raster };

    Kind kind = Kind::None;
    std::string host;
    int port = 9100;
    std::string device = "/dev/usb/lp0";
    std::string queue;
    std::string cups_server;
    int width_mm = 80;
    int drawer_pin = 2;
    int pulse_on_ms = 50;
    int pulse_off_ms = 500;
    bool status_polling = false;
    QrMode qr_mode = QrMode::Native;
    int connect_timeout_ms = 1500;
    int io_timeout_ms = 3000;

    bool enabled() const { return kind != Kind::None; }
    // Characters on a line of font A: 32 at 58 mm, 48 at 80 mm.
    int columns() const { return width_mm == 58 ? 32 : 48; }
    // Dots across the printable width (203 dpi): 384 or 576.
    int dots() const { return width_mm == 58 ? 384 : 576; }
    // Where it is, for the messages: "la impresora de red 10.0.0.5:9100".
    std::string describe() const;

    // Reads settings.json's "printer" object; missing or unusable values
    // keep their defaults, so a hand-edited file never stops a till.
    static PrinterSettings from_settings(const nlohmann::json& settings);
    nlohmann::json to_json() const;
    // The settings with this printer written into their "printer" object.
    nlohmann::json merged_into(nlohmann::json settings) const;

    friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

}  // namespace pos
