/*
 * Builds a demo site in the program's folder from a folder of example files. prepareDemo drives
 * the window's own commands by handler name through QuietServices, which answers Yes to every
 * question and hands its one file to every open dialog, so the import and period commands run
 * without a window. The data no command imports, the employees' kinds of work and the shift times,
 * is written directly in one transaction through execute, with the Employee and Shifts cursors
 * read afresh after it. The period, an optional holiday and the two clock files to import follow
 * in that order.
 */
#include "app/demo.h"

#include "app/commands.h"
#include "app/program.h"
#include "core/csvline.h"
#include "core/error.h"
#include "core/services.h"
#include "core/textfile.h"
#include "store/sqlite.h"
#include "store/tables.h"

#ifndef TALLIX_EXAMPLES_DIR
// Without a build-time folder the fallback is an empty path, which prepareDemo then joins with
// file names relative to the current directory.
#define TALLIX_EXAMPLES_DIR ""
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

/// The window's services for the preparation: Yes to its questions, its one file, no output.
class QuietServices : public core::WindowServices {
public:
    // Set by the caller before a command that opens a file; every open dialog returns it, whatever
    // its title.
    fs::path file;
    bool question(const std::string&) override { return true; }
    void message(const std::string&) override {}
    void setProgressCaption(const std::string&) override {}
    void setProgressRange(int, int, int) override {}
    void setProgressPosition(int) override {}
    void stepProgress() override {}
    void repaint() override {}
    void clearResult() override {}
    using WindowServices::appendResult;
    void appendResult(const std::string&) override {}
    void showPage(const std::string&) override {}
    std::optional<fs::path> openFile(const std::string&) override { return file; }
    // Any save dialog comes back with no path.
    std::optional<fs::path> saveFile(SaveDialog) override { return std::nullopt; }
    void fieldsChanged() override {}
    void showMap(const std::string&) override {}
    void closeWindow() override {}
};

std::vector<std::string> csvLine(const std::string& line)
{
    return core::splitLine(line, core::lineRules::demoSiteFile);
}

// Looks a command up by its handler name and runs it the way the window does, with these services
// answering its questions and dialogs.
void run(Program& p, QuietServices& ui, const char* handler) { execute(p, ui, *findCommand(handler)); }

} // namespace

fs::path examplesFolder()
{
    // An installed program finds its examples under ../share/tallix; employees.csv is the file
    // that marks the folder as usable.
    const fs::path installed = executableFolder() / ".." / "share" / "tallix" / "examples";
    if (fs::exists(installed / "employees.csv"))
        return installed;
    return TALLIX_EXAMPLES_DIR;
}

std::string prepareDemo(Program& p, const fs::path& examples)
{
    if (!fs::exists(examples / "employees.csv"))
        throw core::Error("The demo site's files are not in " + examples.string());
    auto& t = p.tables();
    // A folder that already has employees is never touched, so preparing the demo twice does not
    // import them again.
    if (t.EmployeeTable.recordCount() > 0)
        return "The program's folder " + p.path() + " has employees already; it was left as it is.";

    QuietServices ui;
    ui.file = examples / "employees.csv";
    run(p, ui, "ImportEmployees1Click");

    // The kinds of work (flexitime, shift number) and the shift times are typed in the grids
    // by a clerk; the demo reads them from its files.
    execute(p, ui, {{store::Table::Employee, store::Table::Shifts}, {}}, [&] {
        std::string line;
        {
            core::TextFileReader in(examples / "workers.csv");
            store::Statement st(p.db(), "UPDATE Employee SET FlexiTime = ?, ShiftNo = ? WHERE No = ?");
            // The first line names the columns and is skipped; each later line is No, FlexiTime,
            // ShiftNo, and a line with fewer than three fields is passed over. std::stoll throws
            // on a number that does not parse, which ends the work with an error.
            in.readLine(line); // header
            while (in.readLine(line)) {
                const auto f = csvLine(line);
                if (f.size() < 3)
                    continue;
                st.bind(1, std::string_view(f[1]));
                st.bind(2, static_cast<std::int64_t>(std::stoll(f[2])));
                st.bind(3, static_cast<std::int64_t>(std::stoll(f[0])));
                st.run();
            }
        }
        core::TextFileReader in(examples / "shifts.csv");
        in.readLine(line);
        // The header line of shifts.csv names the Shifts columns, so the column order comes from
        // the file.
        const auto names = csvLine(line);
        while (in.readLine(line)) {
            const auto f = csvLine(line);
            std::string cols;
            std::string marks;
            // Only cells with a value in this row become columns of the insert, so empty cells
            // leave the table's defaults; the first column is always kept. For header names N,S,E
            // and a row 2,07:30, the statement is INSERT INTO Shifts (N, S) VALUES (?, ?).
            for (std::size_t i = 0; i < names.size() && i < f.size(); ++i) {
                if (i > 0 && f[i].empty())
                    continue;
                cols += (cols.empty() ? "" : ", ") + names[i];
                marks += marks.empty() ? "?" : ", ?";
            }
            store::Statement st(p.db(), "INSERT INTO Shifts (" + cols + ") VALUES (" + marks + ")");
            int k = 1;
            // This loop must skip exactly the cells the loop above skipped, so the k-th value
            // lands on the k-th marker. The first column is bound as an integer; a five-character
            // time such as 07:30 gets seconds added and becomes 07:30:00.
            for (std::size_t i = 0; i < names.size() && i < f.size(); ++i) {
                if (i > 0 && f[i].empty())
                    continue;
                if (i == 0)
                    st.bind(k++, static_cast<std::int64_t>(std::stoll(f[i])));
                else
                    st.bind(k++, std::string_view(f[i].size() == 5 ? f[i] + ":00" : f[i]));
            }
            st.run();
        }
    });

    p.pickers.startDate = core::encodeDate(2026, 3, 1);
    p.pickers.endDate = core::encodeDate(2026, 3, 31);
    p.pickers.newEndDate = core::encodeDate(2026, 4, 30);
    // The period command runs only after the pickers hold the demo's dates.
    run(p, ui, "Button7Click");
    // findKey is tried first, so the holiday command runs only where the period has that day.
    if (t.PeriodTable.findKey(core::Value::date(core::encodeDate(2026, 3, 21))))
        run(p, ui, "SetasHOLIDAY1Click");
    // Both cursors are put back on their first rows before the folder is handed over.
    t.PeriodTable.first();
    t.EmployeeTable.first();

    // The clock files are copied for the user to import; an existing copy is overwritten, and a
    // copy that fails throws.
    for (const char* f : {"clockdata.txt", "scanner.dat"})
        fs::copy_file(examples / f, fs::path(p.path()) / f, fs::copy_options::overwrite_existing);
    return "The demo site is ready in " + p.path() + ": " + std::to_string(t.EmployeeTable.recordCount())
           + " employees, March 2026 with a holiday on the 21st, and clockdata.txt and scanner.dat to import.";
}

} // namespace app
