/*
 * Exports the shop's tables to CSV through the button on the settings screen and compares the
 * files with the database. The files are parsed by Python's csv module, so a quoting or encoding
 * mistake cannot be hidden by a reader that shares it. Both sides end up as the same
 * header-and-rows structure, one from the file and one from a SELECT, and are compared without
 * regard to row order. The remaining tests cover tables that cannot be read, a folder that does
 * not exist and a cancelled chooser.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>

#include "config_fixture.h"
#include "core/demo_shop.h"
#include "support/test_files.h"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

using Table = std::vector<std::vector<std::string>>;

// Cells are kept as text on both sides, so numbers and dates must match in their written form too.
struct CsvFile {
    std::vector<std::string> header;
    Table rows;
};

// The file as Python's csv module reads it (strict, UTF-8 or fail).
std::optional<CsvFile> read_with_python(const fs::path& file, const fs::path& work) {
    // The script is put in the work folder, and the paths are wrapped in single quotes for the
    // shell, so neither path may contain a single quote.
    const fs::path script = work / "read_csv.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python starts. Opening with newline='' keeps line breaks inside
    // quoted cells as they are. An empty file makes rows[0] raise, which ends Python with an error
    // code.
    std::ofstream(script) << "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8',"
                             " errors='strict') as f:\n"
                             "    rows = list(csv.reader(f, strict=True))\n"
                             "print(json.dumps({'header': rows[0], 'rows': rows[1:]},"
                             " ensure_ascii=False))\n";
    const std::string command = "python3 '" + script.string() + "' '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    // The pipe is read to its end before pclose; the output may be longer than one 4096-byte
    // buffer.
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The exit code is checked before parsing, because a failed script leaves no valid JSON and
    // parse would throw.
    if (::pclose(pipe) != 0) return std::nullopt;
    const nlohmann::json parsed = nlohmann::json::parse(out);
    return CsvFile{parsed["header"].get<std::vector<std::string>>(), parsed["rows"].get<Table>()};
}

class CsvExportTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        ConfigScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The data goes in before the screen is built, on top of the demo shop, so the tables are
        // not empty when exported.
        const Result filled = fill_demo_shop(db());
        ASSERT_TRUE(filled.ok) << filled.message;
        // Texts a CSV must carry intact: accents, a comma, quotes, a line break.
        add_product("ESP-1", "Queso \"llanero\", 1 kg\nfresco", 4.5, 10);
        add_product("ESP-2", "Café Año Nuevo ñandú", 3, 5);
        ASSERT_TRUE(db().add_client("José Ñáñez", "V-98765432", "0414-0000000").ok);
        open();
    }
    void open() {
        build();
        open_tab(HIBRIDA);
    }
    // Runs one export and waits for its end. No folder means the chooser is cancelled; the
    // function then returns early, since no export starts and the button never changes.
    void export_to(const std::optional<QString>& folder) {
        dialogs_->clear_calls();
        dialogs_->answer_folder(folder);
        auto* button = find<QPushButton>("btn_extraer_csv");
        // The click returns while the export is still running, which is why the disabled button
        // and its changed text can be seen right after it.
        QTest::mouseClick(button, Qt::LeftButton);
        if (!folder) return;
        EXPECT_FALSE(button->isEnabled()) << "the export runs off the GUI thread";
        EXPECT_EQ(button->text(), "EXPORTANDO...");
        // A timeout here leaves only this helper; the calling test carries on with its own checks.
        ASSERT_TRUE(wait_idle("btn_extraer_csv"));
        EXPECT_EQ(button->text(), "EXTRAER DATOS (CSV)");
    }
    // Header and rows of a table as the database holds them, secrets left out.
    CsvFile stored(const std::string& table) {
        CsvFile out;
        const std::vector<RowRecord> records = server().records("SELECT * FROM " + table);
        for (const RowRecord& r : records) {
            std::vector<std::string> row;
            for (const auto& [label, value] : r) {
                // Skips the column in the header and in the row alike, so the two stay the same
                // length.
                if (label == "usuario_clave") continue;
                // The header is gathered during the first record only, as out.rows stays empty
                // until that record is pushed. A table without records therefore gives no header
                // at all.
                if (out.rows.empty()) out.header.push_back(label);
                row.push_back(value.to_string());
            }
            out.rows.push_back(row);
        }
        return out;
    }
    // A SELECT without ORDER BY promises no order, so both sides are sorted before comparing.
    // Duplicate rows still count, since nothing is removed.
    static Table sorted(Table t) {
        std::sort(t.begin(), t.end());
        return t;
    }

    TempDir out_{"velmora-csv"};
};

TEST_F(CsvExportTest, EveryTableReadsBackWithTheSameRowsAndNoPasswordHashes) {
    const QString folder = QString::fromStdString(out_.path().string());
    export_to(folder);
    EXPECT_EQ(dialogs_->calls_of(DialogKind::folder).front(),
              (DialogCall{DialogKind::folder, "Seleccione carpeta para exportar datos",
                          QString::fromStdString((home_ / "Desktop").string())}));
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito",
                          "Se han exportado las siguientes tablas:\nproductos, ventas, clientes, "
                          "usuarios, categorias\n\nUbicación: " +
                              folder}));
    // Pairs the name used in the file with the table it comes from: "productos" is
    // export_productos.csv, filled from producto.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"productos", "producto"}, {"ventas", "venta"},         {"clientes", "cliente"},
        {"usuarios", "usuario"},   {"categorias", "categoria"},
    };
    for (const auto& [name, table] : files) {
        SCOPED_TRACE(name);
        const fs::path file = out_.path() / ("export_" + name + ".csv");
        const std::optional<CsvFile> csv = read_with_python(file, out_.path());
        // Stops here on a failed read, because the optional is dereferenced below.
        ASSERT_TRUE(csv) << "Python's csv module could not read " << file;
        const CsvFile db_rows = stored(table);
        // Without rows stored() returns no header either, and the comparison would prove nothing.
        ASSERT_FALSE(db_rows.rows.empty());
        EXPECT_EQ(csv->header, db_rows.header);
        EXPECT_EQ(sorted(csv->rows), sorted(db_rows.rows));
    }
    // Searches the raw text as well, which catches a hash that ended up under another column name.
    const std::string usuarios = read_file(out_.path() / "export_usuarios.csv");
    EXPECT_EQ(usuarios.find("usuario_clave"), std::string::npos);
    EXPECT_EQ(usuarios.find("$2"), std::string::npos) << "a bcrypt hash reached the file";
    const std::string clientes = read_file(out_.path() / "export_clientes.csv");
    EXPECT_NE(clientes.find("José Ñáñez"), std::string::npos);
}

TEST_F(CsvExportTest, OnlyTheTablesThatExportAreListed) {
    // Renaming four of the five tables makes their queries fail and leaves productos as the one
    // that still works.
    for (const char* table : {"venta", "cliente", "usuario", "categoria"})
        server().exec(std::string("RENAME TABLE ") + table + " TO " + table + "_fuera");
    const QString folder = QString::fromStdString(out_.path().string());
    export_to(folder);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito",
                                            "Se han exportado las siguientes tablas:\nproductos"
                                            "\n\nUbicación: " +
                                                folder}));
    // The Python reader is not used in this test, so its script does not appear in the listing.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(out_.path()))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"export_productos.csv"}) << "no partial files";
}

TEST_F(CsvExportTest, NothingExportedIsAnErrorAndACancelDoesNothing) {
    export_to(std::nullopt);
    EXPECT_EQ(dialogs_->calls().size(), 1u) << "only the chooser";
    // The parent folder "no" is missing too, so no file can be opened although the database
    // answers normally.
    export_to(QString::fromStdString((out_.path() / "no" / "existe").string()));
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          "No se pudieron exportar los datos. Verifique la conexión."}));
}

}  // namespace
}  // namespace pos::test
