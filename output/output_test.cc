/*
 * Tests the output modes, the framing and error-document writers, and the console report lines by
 * comparing exact strings. Output to a stream goes to a temporary file read back with ContentsOf.
 * This way PrintOpening, PrintOutputBuffer and the console printers are checked on what they
 * actually emit. Most cases build a fresh Output; one test reuses an Output to show that a second
 * error document replaces the first.
 */
#include <gtest/gtest.h>

#include "output/console_report.h"
#include "output/output_document.h"
#include "tests/support/test_files.h"

namespace {

// Listed by hand so that the loops cover every enumerator of OutputMode.
constexpr OutputMode kAllModes[] = {OutputMode::kExeXml, OutputMode::kVantrel, OutputMode::kMirabel,
                                    OutputMode::kTessaryn, OutputMode::kCorvane};

TEST(OutputModeTest, NamesAreComparedExactly) {
  EXPECT_EQ(OutputModeNamed("EXEXML"), OutputMode::kExeXml);
  EXPECT_EQ(OutputModeNamed("Corvane"), OutputMode::kCorvane);
  // Matching is case-sensitive, and a trailing blank makes the name unknown.
  EXPECT_EQ(OutputModeNamed("exexml"), std::nullopt);
  EXPECT_EQ(OutputModeNamed("Corvane "), std::nullopt);
  EXPECT_EQ(OutputModeNamed(""), std::nullopt);
}

TEST(WriteErrorDocumentTest, IsTheSameXmlInEveryMode) {
  for (OutputMode mode : kAllModes) {
    // The preloaded "leftover" shows that the error document replaces the buffer rather than
    // appending to it.
    Output output{FixedText<4096>("leftover"), mode, 0};
    WriteErrorDocument(output, "Error 1018: DataBase mismatch !");
    EXPECT_EQ(output.OutputBuffer.view(),
              "<Prtg>\n<Error>1</Error>\n<Text>Error 1018: DataBase mismatch !</Text>\n</Prtg>\n")
        << static_cast<int>(mode);
  }
  Output empty;
  WriteErrorDocument(empty, "");
  EXPECT_EQ(empty.OutputBuffer.view(), "<Prtg>\n<Error>1</Error>\n<Text></Text>\n</Prtg>\n");
}

TEST(WriteErrorDocumentTest, EscapesAndStaysWholeWhenTheMessageIsHuge) {
  Output output;
  WriteErrorDocument(output, "a<b>&c");
  EXPECT_EQ(output.OutputBuffer.view(),
            "<Prtg>\n<Error>1</Error>\n<Text>a&lt;b&gt;&amp;c</Text>\n</Prtg>\n");

  // 5000 ampersands would escape to 25000 characters. The text is cut after 400 whole entities
  // (2000 characters), so the document still closes properly.
  WriteErrorDocument(output, std::string(5000, '&'));
  std::string_view text = output.OutputBuffer.view();
  ASSERT_TRUE(text.ends_with("&amp;</Text>\n</Prtg>\n")) << text.substr(text.size() - 40);
  // The complete document stays under the buffer's size, so none of its closing was cut.
  EXPECT_LE(text.size(), 4095u);
}

TEST(WriteErrorDocumentTest, GoesInsideTheDocumentThatAnOpeningLeftOpen) {
  // Only the XML family opened a "<Prtg>"; the other modes print the whole
  // error document after their empty opening.
  const std::string inside =
      "<Error>1</Error>\n<Text>Error 1018: DataBase mismatch !</Text>\n</Prtg>\n";
  const struct {
    OutputMode mode;
    std::string printed;
  } kCases[] = {
      {OutputMode::kExeXml, "\n<Prtg>\n\n" + inside},
      {OutputMode::kVantrel, "\n<Prtg>\n\n" + inside},
      {OutputMode::kMirabel, "\n<Prtg>\n\n" + inside},
      {OutputMode::kTessaryn, "\n<Prtg>\n" + inside},
      {OutputMode::kCorvane, "\n<Prtg>\n" + inside},
  };
  for (const auto& [mode, printed] : kCases) {
    FilePtr out(std::tmpfile());
    Output output;
    output.mode = mode;
    // OpenDocument writes "\n<Prtg>\n" only in the XML family. PrintOpening then adds its own
    // newline, which gives the doubled newline expected there. The other modes print just that
    // newline, and their error document brings its own "<Prtg>" line.
    OpenDocument(output);
    PrintOpening(output, out.get());
    EXPECT_TRUE(output.OutputBuffer.empty());
    WriteErrorDocument(output, "Error 1018: DataBase mismatch !");
    PrintOutputBuffer(output, out.get());
    EXPECT_EQ(ContentsOf(out.get()), printed) << static_cast<int>(mode);
    EXPECT_EQ(output.printed, Printed::kWhole);
  }
}

TEST(WriteErrorDocumentTest, TextIsCutToPrtgsLimit) {
  Output output;
  // 2001 characters are cut to the 2000 that PRTG takes.
  WriteErrorDocument(output, std::string(2001, 'x'));
  EXPECT_EQ(output.OutputBuffer.view(),
            "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(2000, 'x') + "</Text>\n</Prtg>\n");
  WriteErrorDocument(output, std::string(1999, 'x') + "&");  // the entity does not fit whole
  EXPECT_EQ(output.OutputBuffer.view(),
            "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(1999, 'x') + "</Text>\n</Prtg>\n");
}

// The framing writers, called in the order of a measurement document.
TEST(DocumentFramingTest, ShapesOfEachFamily) {
  static const struct {
    OutputMode mode;
    const char* keys;
    const char* document;
  } kCases[] = {
      {OutputMode::kExeXml, "", "\n<Prtg>\n\n<Text>msg</Text>\n\n</Prtg>\n"},
      {OutputMode::kMirabel, "CH=1", "\n<Prtg>\n\n<Text>msg</Text>\n\n</Prtg>\n"},
      {OutputMode::kTessaryn, "CH=1", "\n# msg\n"},
      {OutputMode::kCorvane, "", "\n# msg\n"},
      {OutputMode::kCorvane, "X,CH=2", "\n"},
  };
  for (const auto& c : kCases) {
    // The preloaded "discarded" checks that OpenDocument clears the buffer first.
    Output output{FixedText<4096>("discarded"), c.mode, 0};
    OpenDocument(output);
    OpenMessageText(output);
    AppendMessageText(output, "msg");
    // A channel selector matters only in Corvane. Mirabel and Tessaryn with "CH=1" keep the
    // message, while Corvane with "X,CH=2" is cleared down to CloseDocument's newline.
    CloseMessageText(output, ReadKeywords(c.keys, c.keys));
    CloseDocument(output);
    EXPECT_EQ(output.OutputBuffer.view(), c.document) << c.keys;
  }
}

TEST(DocumentFramingTest, MessageTextIsEscapedOnlyInTheXmlFamily) {
  Output xml{FixedText<4096>(), OutputMode::kVantrel, 0};
  AppendMessageText(xml, "(A&B) <x>");
  EXPECT_EQ(xml.OutputBuffer.view(), "(A&amp;B) &lt;x&gt;");
  Output plain{FixedText<4096>(), OutputMode::kTessaryn, 0};
  AppendMessageText(plain, "(A&B) <x>");
  EXPECT_EQ(plain.OutputBuffer.view(), "(A&B) <x>");
}

TEST(ConsoleReportTest, LinesHaveTheirFormats) {
  EXPECT_EQ(HeaderText("16:20:21"), "* 16:20:21 SAP Kestrelon Vers 4.3 / 29.08.22");
  EXPECT_EQ(ListingExecutingText("16:20:21", "PRD ITEM=x"),
            "* 16:20:21 PRD ITEM=x State=Executing");
  // An empty report host still gets its separators, giving ", , ".
  EXPECT_EQ(SystemText("01:02:03", "PRD.P00", "", "PRD", "00", "100"),
            "* 01:02:03 PRD.P00, , PRD, 00, 100");
  EXPECT_EQ(SingleExecutingText("01:02:03", "(No Parameters)"),
            "* 01:02:03 Kestrelon - (No Parameters) State=Executing");
  EXPECT_EQ(ClosingText("01:02:03"), "\n* 01:02:03 SAP Kestrelon now processed...");
  // The clock's value varies, so only the length and the colon positions are checked.
  std::string time = TimeText();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
}

TEST(ConsoleReportTest, PrintedLinesAreCutAt123Characters) {
  FilePtr out(std::tmpfile());
  // 200 characters are cut to the 123 that the line area holds. The system state line then begins
  // with its own newline.
  PrintReportLine(std::string(200, 'x'), out.get());
  PrintSystemState("* sys", "Rfc Failure", out.get());
  EXPECT_EQ(ContentsOf(out.get()), std::string(123, 'x') + "\n\n* sys State=Rfc Failure\n");
}

TEST(PrintLabelledLineTest, PadsTheLabelToTheWidth) {
  FilePtr out(std::tmpfile());
  PrintLabelledLine("operation/code", 0, 15, "ItCreate TF_CPU_ALL", out.get());
  PrintLabelledLine("key", 0, 15, "", out.get());
  PrintLabelledLine("internal status", 0, 15, "x", out.get());
  // The 19-character label is wider than 15, so it is printed whole after two blanks of indent.
  PrintLabelledLine("a much longer label", 2, 15, "v", out.get());
  EXPECT_EQ(ContentsOf(out.get()),
            "operation/code  : ItCreate TF_CPU_ALL\n"
            "key             : \n"
            "internal status : x\n"
            "  a much longer label : v\n");
}

}  // namespace
