/*
 * Turns a finished PDF or XLSX file into plain structs that tests can compare. read_pdf copies
 * fonts, page sizes and words out of poppler and rebuilds text lines from the word positions.
 * read_xlsx has the shell unpack two XML parts, picks the cells out with regular expressions and
 * swaps shared string indexes for their text. Failure shows in the result: a PDF that cannot be
 * opened leaves loaded false, and a workbook whose sheet cannot be read gives an empty map.
 */
#pragma once

// Independent readers for what the documents code wrote: poppler for PDFs,
// the unzip program for XLSX workbooks.

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-font.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pos::test {

// The UTF-8 bytes come as a counted array without a terminator, so the string is built from the
// range.
inline std::string utf8_of(const poppler::ustring& u) {
    const auto bytes = u.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

// A point is 1/72 inch and an inch 25.4 mm: a page 595 pt wide measures about 209.9 mm.
constexpr double MM_PER_PT = 25.4 / 72.0;

// Edges are in millimetres, but the font size stays in points.
struct PdfWord {
    std::string text;
    double left_mm, right_mm, top_mm, bottom_mm;
    std::string font;
    double size_pt;
};

struct PdfPage {
    double width_mm = 0;
    double height_mm = 0;
    std::vector<PdfWord> words;
    // The words joined into lines (same baseline), top to bottom.
    std::vector<std::string> lines;
};

struct PdfFont {
    std::string name;
    bool embedded;
};

struct PdfDoc {
    bool loaded = false;
    std::vector<PdfPage> pages;
    std::vector<PdfFont> fonts;

    // Every line of every page, in order.
    std::vector<std::string> all_lines() const {
        std::vector<std::string> out;
        for (const auto& p : pages) out.insert(out.end(), p.lines.begin(), p.lines.end());
        return out;
    }
    // Compares whole lines, with words joined by one space; part of a line does not match.
    bool has_line(const std::string& line) const {
        const auto all = all_lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // The first word with this text, or nullptr.
    const PdfWord* word(const std::string& text) const {
        // Goes by page, then in the order poppler listed the words, which need not be reading
        // order. The pointer refers into this PdfDoc and is valid only while its vectors stay
        // unchanged.
        for (const auto& p : pages)
            for (const auto& w : p.words)
                if (w.text == text) return &w;
        return nullptr;
    }
    std::string joined() const {
        std::string s;
        for (const auto& l : all_lines()) s += l + "\n";
        return s;
    }
};

inline PdfDoc read_pdf(const std::filesystem::path& file) {
    PdfDoc out;
    // Poppler hands over ownership of the document, and of each page below, as raw pointers; null
    // means the load failed.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
    if (!doc) return out;
    out.loaded = true;
    for (const auto& f : doc->fonts()) out.fonts.push_back({f.name(), f.is_embedded()});
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        PdfPage p;
        const auto rect = page->page_rect(poppler::media_box);
        p.width_mm = rect.width() * MM_PER_PT;
        p.height_mm = rect.height() * MM_PER_PT;
        // Words grouped into lines by their bottom edge.
        std::map<long, std::vector<PdfWord>> by_line;
        // Without this option the boxes carry no font name or size.
        for (auto& box : page->text_list(poppler::page::text_list_include_font)) {
            const auto b = box.bbox();
            PdfWord w{utf8_of(box.text()), b.left() * MM_PER_PT,   b.right() * MM_PER_PT,
                      b.top() * MM_PER_PT, b.bottom() * MM_PER_PT, box.get_font_name(),
                      box.get_font_size()};
            p.words.push_back(w);
            // The key is the bottom edge in half points, rounded: 100.1 and 100.2 both give 200
            // and share a line, 100.3 gives 201 and starts another. The map's ascending keys then
            // yield the lines from top to bottom.
            by_line[std::lround(b.bottom() * 2)].push_back(w);
        }
        for (auto& [key, words] : by_line) {
            std::sort(words.begin(), words.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.left_mm < b.left_mm; });
            std::string line;
            for (const auto& w : words) line += (line.empty() ? "" : " ") + w.text;
            p.lines.push_back(line);
        }
        out.pages.push_back(std::move(p));
    }
    return out;
}

// Output of a command, or empty when it fails.
inline std::string run_command(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string xml_unescape(std::string s) {
    // &amp; must come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand
    // first would turn it into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        // Stepping one past the replacement keeps a new "&" from being read again, so "&amp;amp;"
        // becomes "&amp;".
        for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += 1)
            s.replace(pos, std::string(from).size(), to);
    }
    return s;
}

struct XlsxCell {
    std::string value;  // text, or the number as written
    bool is_text;
};

// Cells of the first worksheet by reference ("A1"), shared strings resolved.
inline std::map<std::string, XlsxCell> read_xlsx(const std::filesystem::path& file) {
    const std::string q = "'" + file.string() + "'";
    const std::string sheet = run_command("unzip -p " + q + " xl/worksheets/sheet1.xml");
    // A workbook may have no shared strings; the message is dropped and the table stays empty.
    const std::string shared = run_command("unzip -p " + q + " xl/sharedStrings.xml 2>/dev/null");
    std::vector<std::string> strings;
    // Expects one plain <t> in each <si>. The position in the vector is the index cells refer to,
    // so the order of matches matters.
    const std::regex si_re("<si>\\s*<t[^>]*>([^<]*)</t>\\s*</si>");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si_re);
         it != std::sregex_iterator(); ++it)
        strings.push_back(xml_unescape((*it)[1]));
    std::map<std::string, XlsxCell> cells;
    // Groups: 1 the reference, 2 the other attributes, 3 the <v> content, 4 inline text. A cell
    // with neither content, such as an empty styled one, does not match and is absent from the
    // map.
    const std::regex c_re(
        "<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<v>([^<]*)</v>|<is><t>([^<]*)</t></is>)</c>");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), c_re);
         it != std::sregex_iterator(); ++it) {
        const std::string ref = (*it)[1];
        const std::string attrs = (*it)[2];
        // Here <v> holds a zero-based index, so 2 means the third string. An index past the table
        // gives a marker text, which shows up in a comparison.
        if (attrs.find("t=\"s\"") != std::string::npos) {
            const std::size_t idx = std::stoul((*it)[3]);
            cells[ref] = {idx < strings.size() ? strings[idx] : "<bad index>", true};
        } else if (attrs.find("t=\"inlineStr\"") != std::string::npos) {
            cells[ref] = {xml_unescape((*it)[4]), true};
        } else {
            cells[ref] = {(*it)[3], false};
        }
    }
    return cells;
}

}  // namespace pos::test
