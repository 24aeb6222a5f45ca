#pragma once

// A thin wrapper over libxlsxwriter: one workbook with one worksheet, cells
// written by row and column (both from 0), the file written on close().

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/db/db_value.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace pos {

class XlsxWriter {
  public:
    // Throws std::runtime_error when the workbook cannot be started.
    explicit XlsxWriter(const std::filesystem::path& path, std::string_view sheet_name = {});
    // A workbook that was not closed is dropped: no file is left behind.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void write_text(std::uint32_t row, std::uint16_t col, std::string_view utf8, bool bold = false);
    void write_number(std::uint32_t row, std::uint16_t col, double value);
    // Numbers (also exact decimals) as numbers, texts as texts, NULL as an
    // empty cell.
    void write_value(std::uint32_t row, std::uint16_t col, const Value& value);
    void set_column_width(std::uint16_t first, std::uint16_t last, double width);

    // Writes the file. Throws std::runtime_error with libxlsxwriter's reason.
    void close();

  private:
    void check(int error, const char* what) const;

    std::filesystem::path path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
};

}  // namespace pos
