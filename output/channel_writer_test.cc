/*
 * Checks the channel writer against exact expected text: the Tessaryn key and unit display helpers
 * on tables of names, then WriteChannel in each output mode. FourChannels writes the same four
 * custom-unit channels into a fresh 4096-character buffer and also checks that each call is
 * counted. Later cases cover Corvane's channel selection, XML escaping, the empty unit, the
 * ten-channel Tessaryn cap, and PRTG's own units with the float flag and limits.
 */
#include "output/channel_writer.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

TEST(ChannelKeyTest, ReplacesSeparatorsAndOnlyTheFirstDot) {
  // In the last case the adjacent "]" and "*" each become one underscore, giving "d__e".
  static const struct {
    const char* name;
    const char* key;
  } kCases[] = {
      {"DB-Table Sizes", "DB_Table_Sizes"},
      {"Prim.Key Sizes", "Prim_Key_Sizes"},
      {"Index Sizes", "Index_Sizes"},
      {"DBase Size", "DBase_Size"},
      {"A.B.C", "A_B.C"},
      {"a/b\\c[d]*e(f):g", "a_b_c_d__e_f__g"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ChannelKey(c.name), c.key) << c.name;
}

TEST(UnitDisplayTextTest, ThreeUnitsAreShownOtherwise) {
  EXPECT_EQ(UnitDisplayText(""), "#");
  EXPECT_EQ(UnitDisplayText("PerCent"), "%");
  EXPECT_EQ(UnitDisplayText("TimeResponse"), "mSec");
  // Matching is exact, so a lower-case "percent" is not taken for "PerCent".
  EXPECT_EQ(UnitDisplayText("percent"), "percent");
  EXPECT_EQ(UnitDisplayText("MByte"), "MByte");
}

// Writes the four channels of a measurement in the given mode.
std::string FourChannels(OutputMode mode, const std::string& parameters,
                         const char* unit = "MByte") {
  Output output{FixedText<4096>(), mode, 0};
  // Keywords are read from the text and its upper-cased copy, so a lower-case "ch=2" selects
  // channel 2 just as "CH=2" would.
  ParameterKeywords keywords = ReadKeywords(parameters, UpperCase(parameters));
  const char* names[] = {"DB-Table Sizes", "Prim.Key Sizes", "Index Sizes", "DBase Size"};
  const char* values[] = {"1234", "0", "2", "1238"};
  for (int i = 0; i < 4; ++i) WriteChannel(output, keywords, names[i], values[i], unit);
  EXPECT_EQ(output.ChannelCount, 4);
  return output.OutputBuffer.str();
}

TEST(WriteChannelTest, FormsOfEachMode) {
  // The XML family writes a custom unit as Unit Custom plus CustomUnit; Tessaryn shows it in
  // brackets and Corvane after the value.
  std::string xml = FourChannels(OutputMode::kExeXml, "");
  EXPECT_TRUE(
      xml.starts_with("\n<Result><Channel>DB-Table Sizes</Channel>\n<Unit>Custom</Unit>\n"
                      "<CustomUnit>MByte</CustomUnit>\n<Value>1234</Value></Result>\n"
                      "\n<Result><Channel>Prim.Key Sizes</Channel>"))
      << xml;
  EXPECT_TRUE(xml.ends_with("<Value>1238</Value></Result>\n")) << xml;
  std::string tessaryn = FourChannels(OutputMode::kTessaryn, "");
  EXPECT_TRUE(tessaryn.starts_with(
      "\n\nMessage.DB_Table_Sizes: DB-Table Sizes (MByte)\nStatistic.DB_Table_Sizes: 1234"
      "\n\nMessage.Prim_Key_Sizes: Prim.Key Sizes (MByte)"))
      << tessaryn;
  EXPECT_EQ(FourChannels(OutputMode::kCorvane, ""),
            "\n> DB-Table Sizes: 1234 MByte\n> Prim.Key Sizes: 0 MByte"
            "\n> Index Sizes: 2 MByte\n> DBase Size: 1238 MByte");
  // CH=N picks the N-th call counting from 1: with ch=2 only the bare "0" of "Prim.Key Sizes"
  // remains, with no newline or unit; CH=5 and CH=x match none of the four and leave the buffer
  // empty.
  EXPECT_EQ(FourChannels(OutputMode::kCorvane, "a,ch=2,b"), "0");
  EXPECT_EQ(FourChannels(OutputMode::kCorvane, "CH=4"), "1238");
  EXPECT_EQ(FourChannels(OutputMode::kCorvane, "CH=5"), "");
  EXPECT_EQ(FourChannels(OutputMode::kCorvane, "CH=x"), "");
}

TEST(WriteChannelTest, EmptyUnitAndEscaping) {
  // Mirabel takes the XML path: the empty unit drops the Unit element and the channel name is
  // escaped.
  Output xml{FixedText<4096>(), OutputMode::kMirabel, 0};
  WriteChannel(xml, {}, "A<B & C>", "7", "");
  EXPECT_EQ(xml.OutputBuffer.view(),
            "\n<Result><Channel>A&lt;B &amp; C&gt;</Channel>\n<Value>7</Value></Result>\n");
  Output corvane{FixedText<4096>(), OutputMode::kCorvane, 0};
  // Corvane writes the name without escaping and shows the empty unit as "#".
  WriteChannel(corvane, {}, "A&B", "7", "");
  EXPECT_EQ(corvane.OutputBuffer.view(), "\n> A&B: 7 #");
  Output percent{FixedText<4096>(), OutputMode::kExeXml, 0};
  // In the XML family "PerCent" is not mapped to "%" but written as a custom unit.
  WriteChannel(percent, {}, "Load", "7", "PerCent");
  EXPECT_TRUE(Contains(percent.OutputBuffer.view(), "<CustomUnit>PerCent</CustomUnit>"));
}

TEST(WriteChannelTest, TessarynWritesAtMostTenChannelsPerProcess) {
  Output output{FixedText<4096>(), OutputMode::kTessaryn, 0};
  // Eleven calls: the count reaches 11, yet the buffer ends at the tenth statistic, since the
  // eleventh is counted and then dropped.
  for (int i = 1; i <= 11; ++i) WriteChannel(output, {}, "C", std::to_string(i), "");
  EXPECT_EQ(output.ChannelCount, 11);
  EXPECT_TRUE(output.OutputBuffer.view().ends_with("Statistic.C: 10"));
}

TEST(WriteChannelTest, PrtgUnitsFloatAndLimits) {
  // No min_error here, so no LimitMinError element; the two messages are written because max
  // thresholds are set.
  const Channel percent{.name = "System ASP Used",
                        .value = "87.12",
                        .prtg_unit = PrtgUnit::kPercent,
                        .is_float = true,
                        .limits = {.max_error = "95",
                                   .max_warning = "90",
                                   .error_message = "full & <stopping>",
                                   .warning_message = "filling"}};
  // Only min_error and one message: LimitMode is still written, and no Float, since is_float stays
  // false.
  const Channel count{.name = "Processed",
                      .value = "0",
                      .prtg_unit = PrtgUnit::kCount,
                      .limits = {.min_error = "1", .error_message = "none"}};
  const Channel hours{.name = "Data Age", .value = "50", .prtg_unit = PrtgUnit::kTimeHours};
  struct Case {
    OutputMode mode;
    const char* written;
  };
  // Vantrel takes the XML path with PRTG's names Percent, Count and TimeHours; Tessaryn and
  // Corvane show the short texts "%", "#" and "h" instead.
  const Case kCases[] = {
      {OutputMode::kVantrel,
       "\n<Result><Channel>System ASP Used</Channel>\n<Unit>Percent</Unit>\n<Float>1</Float>"
       "\n<LimitMaxError>95</LimitMaxError>\n<LimitMaxWarning>90</LimitMaxWarning>"
       "\n<LimitErrorMsg>full &amp; &lt;stopping&gt;</LimitErrorMsg>"
       "\n<LimitWarningMsg>filling</LimitWarningMsg>\n<LimitMode>1</LimitMode>"
       "\n<Value>87.12</Value></Result>\n"
       "\n<Result><Channel>Processed</Channel>\n<Unit>Count</Unit>"
       "\n<LimitMinError>1</LimitMinError>\n<LimitErrorMsg>none</LimitErrorMsg>"
       "\n<LimitMode>1</LimitMode>\n<Value>0</Value></Result>\n"
       "\n<Result><Channel>Data Age</Channel>\n<Unit>TimeHours</Unit>"
       "\n<Value>50</Value></Result>\n"},
      {OutputMode::kTessaryn,
       "\n\nMessage.System_ASP_Used: System ASP Used (%)\nStatistic.System_ASP_Used: 87.12"
       "\n\nMessage.Processed: Processed (#)\nStatistic.Processed: 0"
       "\n\nMessage.Data_Age: Data Age (h)\nStatistic.Data_Age: 50"},
      {OutputMode::kCorvane, "\n> System ASP Used: 87.12 %\n> Processed: 0 #\n> Data Age: 50 h"},
  };
  for (const Case& c : kCases) {
    // Each mode starts a fresh output, so the three channels are counted 1 to 3 and Tessaryn's cap
    // is never reached.
    Output output{FixedText<4096>(), c.mode, 0};
    for (const Channel& channel : {percent, count, hours}) WriteChannel(output, {}, channel);
    EXPECT_EQ(output.OutputBuffer.view(), c.written) << OutputModeName(c.mode);
  }
}

}  // namespace
