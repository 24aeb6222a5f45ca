/*
 * Builds a one-sheet workbook in libxlsxwriter and turns the library's error codes into
 * exceptions. A non-null workbook_ means the book is still open, and both close() and the
 * destructor decide by it. close() clears it before saving, so the destructor then does nothing;
 * otherwise the destructor saves and deletes the file. Cells must be written before close(),
 * because the sheet and the format are freed with the workbook.
 */
#include "core/documents/xlsx_writer.h"

#include <xlsxwriter.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace pos {

XlsxWriter::XlsxWriter(const std::filesystem::path& path, std::string_view sheet_name)
    : path_(path) {
    workbook_ = workbook_new(path.string().c_str());
    if (!workbook_) throw std::runtime_error("No se pudo crear el libro '" + path.string() + "'");
    const std::string name(sheet_name);
    // With a null name the library picks its own default sheet name.
    sheet_ = workbook_add_worksheet(workbook_, name.empty() ? nullptr : name.c_str());
    if (!sheet_) {
        // The destructor does not run when a constructor throws, so the workbook has to be
        // released here.
        workbook_close(workbook_);
        workbook_ = nullptr;
        throw std::runtime_error("No se pudo crear la hoja '" + name + "'");
    }
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
}

XlsxWriter::~XlsxWriter() {
    if (!workbook_) return;
    // libxlsxwriter can only free a workbook by writing it; a book given up
    // half way must not be left behind looking like a finished export.
    workbook_close(workbook_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

void XlsxWriter::check(int error, const char* what) const {
    if (error == LXW_NO_ERROR) return;
    throw std::runtime_error(std::string(what) + ": " +
                             lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxWriter::write_text(std::uint32_t row, std::uint16_t col, std::string_view utf8,
                            bool bold) {
    // The library expects a terminated C string, which a string_view does not guarantee.
    const std::string text(utf8);
    check(worksheet_write_string(sheet_, row, col, text.c_str(), bold ? bold_ : nullptr),
          "No se pudo escribir una celda");
}

void XlsxWriter::write_number(std::uint32_t row, std::uint16_t col, double value) {
    check(worksheet_write_number(sheet_, row, col, value, nullptr),
          "No se pudo escribir una celda");
}

void XlsxWriter::write_value(std::uint32_t row, std::uint16_t col, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return;
        case Value::Kind::Int:
        case Value::Kind::Double:
        case Value::Kind::Decimal:
            // Exact decimals become doubles here, the form in which a spreadsheet holds numbers.
            write_number(row, col, value.to_double());
            return;
        default:
            write_text(row, col, value.to_string());
    }
}

void XlsxWriter::set_column_width(std::uint16_t first, std::uint16_t last, double width) {
    check(worksheet_set_column(sheet_, first, last, width, nullptr),
          "No se pudo fijar una columna");
}

void XlsxWriter::close() {
    if (!workbook_) return;
    lxw_workbook* wb = workbook_;
    // Cleared before the save because workbook_close frees the book even when it fails; a second
    // close() or the destructor must not touch it again.
    workbook_ = nullptr;
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        throw std::runtime_error("No se pudo guardar '" + path_.string() +
                                 "': " + lxw_strerror(err));
    }
}

}  // namespace pos
