#include "output/channel_writer.h"

#include "base/fixed_text.h"
#include "base/text.h"

namespace {

// The writer's local copies hold 123 characters; longer texts are cut.
using ChannelText = FixedText<124>;
constexpr int kMaxTessarynChannels = 10;

void AppendXmlChannel(Output& output, std::string_view name, std::string_view value,
                      std::string_view unit) {
  std::string text = "\n<Result><Channel>" + EscapeXml(name) + "</Channel>";
  if (!unit.empty()) {
    text += "\n<Unit>Custom</Unit>\n<CustomUnit>" + EscapeXml(unit) + "</CustomUnit>";
  }
  text += "\n<Value>" + EscapeXml(value) + "</Value></Result>\n";
  output.OutputBuffer.AppendCut(text);
}

}  // namespace

std::string ChannelKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (std::string_view(" /\\[]*():-").find(c) != std::string_view::npos) c = '_';
  }
  std::size_t dot = key.find('.');
  if (dot != std::string::npos) key[dot] = '_';
  return key;
}

std::string_view UnitDisplayText(std::string_view unit) {
  if (unit.empty()) return "#";
  if (unit == "PerCent") return "%";
  if (unit == "TimeResponse") return "mSec";
  return unit;
}

void WriteChannel(Output& output, const ParameterKeywords& keywords, std::string_view name,
                  std::string_view value, std::string_view unit) {
  ++output.ChannelCount;
  if (output.mode == OutputMode::kTessaryn && output.ChannelCount > kMaxTessarynChannels) return;
  ChannelText name_copy(name), value_copy(value), unit_copy(unit);
  ChannelText key(ChannelKey(name_copy.view()));
  ChannelText display(UnitDisplayText(unit_copy.view()));

  std::string text;
  switch (output.mode) {
    case OutputMode::kTessaryn:
      text = "\n\nMessage." + key.str() + ": " + name_copy.str() + " (" + display.str() + ")" +
             "\nStatistic." + key.str() + ": " + value_copy.str();
      break;
    case OutputMode::kCorvane:
      if (!keywords.channel) {
        text = "\n> " + name_copy.str() + ": " + value_copy.str() + " " + display.str();
      } else if (*keywords.channel == output.ChannelCount) {
        text = value_copy.str();
      }
      break;
    default:
      return AppendXmlChannel(output, name_copy.view(), value_copy.view(), unit_copy.view());
  }
  output.OutputBuffer.AppendCut(text);
}
