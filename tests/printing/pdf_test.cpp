// The PDF writer of the printed records, read back by poppler's tools as a viewer would:
// text that reads as written in any script the face has, glyphs where they were laid out,
// faces embedded with only the glyphs used, other faces drawn, and a file without faults.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>

#include <filesystem>
#include <string>
#include <vector>

#include "core/textfile.h"
#include "printing/pdf.h"

namespace fs = std::filesystem;

namespace {

// Installed by scripts/deps (fonts-dejavu-core, fonts-urw-base35).
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kNotTrueType = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

constexpr double kWidth = 595;
constexpr double kHeight = 842;

struct Ran {
    int code = -1;
    std::string out;
    std::string err;
};

Ran run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

QRawFont face(const char* file, double size)
{
    QRawFont f(QString::fromUtf8(file), size);
    EXPECT_TRUE(f.isValid()) << file << " is missing (scripts/deps installs it)";
    return f;
}

/// A text's glyphs from `x` on the baseline `y`, each advanced by the face's own width plus
/// `extra` points (a laid-out line moves glyphs by kerning; `extra` stands for that).
struct Placed {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double end = 0; ///< where the last glyph's advance ends
};
Placed place(const QRawFont& f, const QString& text, double x, double y, double extra = 0)
{
    Placed p;
    p.glyphs = f.glyphIndexesForString(text);
    const QList<QPointF> advances = f.advancesForGlyphIndexes(p.glyphs, QRawFont::UseDesignMetrics);
    for (qsizetype i = 0; i < p.glyphs.size(); ++i) {
        p.positions.append(QPointF(x, y));
        x += advances[i].x() + (i + 1 < p.glyphs.size() ? extra : 0);
    }
    p.end = x;
    return p;
}

class Pdf : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("tallix_pdf_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    /// pdftotext's words of page `page` with their boxes: "word xMin xMax".
    std::vector<std::tuple<std::string, double, double>> words(const fs::path& pdf, int page)
    {
        const Ran r = run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                                        QString::fromStdString(pdf.string()), "-"});
        EXPECT_EQ(r.code, 0);
        std::vector<std::tuple<std::string, double, double>> out;
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)re");
        auto it = word.globalMatch(QString::fromStdString(r.out));
        while (it.hasNext()) {
            const auto m = it.next();
            out.emplace_back(m.captured(3).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        return out;
    }
};

TEST_F(Pdf, TextReadsBackAsWrittenInEveryScriptOfTheFace)
{
    const QRawFont regular = face(kRegular, 10);
    const QRawFont bold = face(kBold, 13);
    const std::vector<std::pair<QString, const QRawFont*>> lines{
        {"TIMESHEET (continued)", &bold},    {"No 17 Zoë Müller-Łukasiewicz", &regular},
        {"Ελένη Παπαδοπούλου", &regular},    {"Дмитрий Иванов", &bold},
        {"12:15:29 PM* 07:30:00", &regular}, {"O'Brien (night) 100% \\ / < >", &regular},
    };
    const fs::path file = dir / "text.pdf";
    {
        core::SaveFile out(file);
        printing::PdfWriter pdf(out, kWidth, kHeight, "Timesheets (test)");
        pdf.newPage();
        double y = 40;
        for (const auto& [text, f] : lines) {
            pdf.noteText(*f, text);
            const Placed p = place(*f, text, 30, y);
            pdf.glyphs(*f, p.glyphs, p.positions);
            y += 20;
        }
        pdf.finish();
        out.commit();
    }
    const Ran text = run("pdftotext", {"-layout", QString::fromStdString(file.string()), "-"});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.err, "") << "poppler found a fault in the file";
    for (const auto& [t, f] : lines)
        EXPECT_NE(text.out.find(t.toStdString()), std::string::npos) << t.toStdString() << "\n" << text.out;

    const Ran fonts = run("pdffonts", {QString::fromStdString(file.string())});
    EXPECT_EQ(fonts.err, "");
    // Two faces, each embedded as a subset with its map back to the characters.
    EXPECT_NE(fonts.out.find("DejaVuSans-Book"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("DejaVuSans-Bold"), std::string::npos) << fonts.out;
    static const QRegularExpression embedded(R"(CID TrueType\s+Identity-H\s+yes yes yes)");
    EXPECT_EQ(QString::fromStdString(fonts.out).count(embedded), 2) << fonts.out;
    // Only the glyphs used: the two faces' files are 1.4 MB.
    EXPECT_LT(fs::file_size(file), 60'000u);

    const Ran info = run("pdfinfo", {QString::fromStdString(file.string())});
    EXPECT_TRUE(QString::fromStdString(info.out).contains(QRegularExpression(R"(Title:\s+Timesheets \(test\)\n)")))
        << info.out;
}

TEST_F(Pdf, GlyphsStandWhereTheyWereLaidOutNotWhereTheFacesAdvancesWouldPutThem)
{
    const QRawFont f = face(kRegular, 12);
    // Spacing within a word as kerning gives it, both ways, and none.
    struct Case {
        const char* text;
        double extra;
    };
    const std::vector<Case> cases{{"AVATAR", 0}, {"WAVEFORM", 0.6}, {"TIGHTER", -0.4}, {"12:15:29", 0.04}};
    const fs::path file = dir / "placed.pdf";
    std::vector<Placed> placed;
    {
        core::SaveFile out(file);
        printing::PdfWriter pdf(out, kWidth, kHeight, "t");
        double y = 60;
        for (const Case& c : cases) {
            pdf.noteText(f, c.text);
            placed.push_back(place(f, c.text, 100.25, y, c.extra));
            pdf.glyphs(f, placed.back().glyphs, placed.back().positions);
            y += 30;
        }
        pdf.finish();
        out.commit();
    }
    const auto found = words(file, 1);
    ASSERT_EQ(found.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [word, from, to] = found[i];
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(word, cases[i].text);
        EXPECT_NEAR(from, 100.25, 0.06);
        // Within a twentieth of a point at the end, however many glyphs moved.
        EXPECT_NEAR(to, placed[i].end, 0.06);
    }
}

TEST_F(Pdf, AFaceThatIsNotTrueTypeIsDrawnAsOutlines)
{
    const QRawFont f = face(kNotTrueType, 40);
    ASSERT_TRUE(f.fontTable("glyf").isEmpty()) << "the face was to have other outlines than TrueType's";
    const fs::path file = dir / "outlines.pdf";
    {
        core::SaveFile out(file);
        printing::PdfWriter pdf(out, kWidth, kHeight, "t");
        pdf.newPage();
        const Placed p = place(f, "HH", 100, 100);
        pdf.glyphs(f, p.glyphs, p.positions);
        pdf.finish();
        out.commit();
    }
    const Ran fonts = run("pdffonts", {QString::fromStdString(file.string())});
    EXPECT_EQ(fonts.err, "");
    EXPECT_EQ(fonts.out.find("Nimbus"), std::string::npos) << "nothing embedded\n" << fonts.out;
    const fs::path image = dir / "outlines";
    ASSERT_EQ(run("pdftoppm", {"-r", "72", "-gray", "-singlefile", QString::fromStdString(file.string()),
                               QString::fromStdString(image.string())})
                  .code,
              0);
    const QImage page(QString::fromStdString(image.string() + ".pgm"));
    ASSERT_FALSE(page.isNull());
    // The two letters stand above the baseline at 100..150 points; nothing elsewhere.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++(x >= 95 && x <= 165 && y >= 65 && y <= 102 ? inside : outside);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(Pdf, PagesAndLinesMakeAFileWithoutFaults)
{
    struct Case {
        int pages;
        int expected;
    };
    // A document given no page still has one, as a viewer needs.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.pages);
        const fs::path file = dir / ("pages" + std::to_string(c.pages) + ".pdf");
        {
            core::SaveFile out(file);
            printing::PdfWriter pdf(out, kWidth, kHeight, "t");
            for (int k = 0; k < c.pages; ++k) {
                pdf.newPage();
                pdf.line(QPointF(28, 100 + k), QPointF(560, 100 + k));
            }
            pdf.finish();
            EXPECT_EQ(pdf.pages(), c.expected);
            out.commit();
        }
        const Ran info = run("pdfinfo", {QString::fromStdString(file.string())});
        EXPECT_EQ(info.code, 0);
        EXPECT_EQ(info.err, "") << "poppler found a fault in the file";
        EXPECT_TRUE(
            QString::fromStdString(info.out).contains(QRegularExpression(QString(R"(Pages:\s+%1\n)").arg(c.expected))))
            << info.out;
        EXPECT_NE(info.out.find("595 x 842 pts (A4)"), std::string::npos) << info.out;
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
