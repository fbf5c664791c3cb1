/*
 * Turns one measured channel into the text of the current output mode and appends it to the output
 * buffer. WriteChannel first counts the call in output.ChannelCount, then cuts name, value and
 * unit into local fixed-size copies. Tessaryn and Corvane lines are built in WriteChannel itself.
 * Every other mode gets a copy holding the cut texts, which AppendXmlChannel turns into a Result
 * element from Element pieces, so empty optional texts leave no tag.
 */
#include "output/channel_writer.h"

#include "base/fixed_text.h"
#include "base/text.h"

namespace {

// The writer's local copies hold 123 characters; longer texts are cut.
using ChannelText = FixedText<124>;
// Compared with ChannelCount after it has been raised, so the eleventh and later channels of a
// process are counted but not written.
constexpr int kMaxTessarynChannels = 10;

// PRTG's name of a unit of its own, and the short text Tessaryn and Corvane
// show for it.
struct PrtgUnitNames {
  std::string_view prtg;
  std::string_view shown;
};

// Custom, and any value outside the listed cases, falls through to "Custom" with no short text;
// the writer never calls this for a custom unit, using UnitDisplayText or the channel's unit text
// instead.
PrtgUnitNames NamesOf(PrtgUnit unit) {
  switch (unit) {
    case PrtgUnit::kPercent:
      return {"Percent", "%"};
    case PrtgUnit::kCount:
      return {"Count", "#"};
    case PrtgUnit::kTimeHours:
      return {"TimeHours", "h"};
    case PrtgUnit::kCustom:
      break;
  }
  return {"Custom", ""};
}

// "\n<Tag>text</Tag>" when the text is not empty.
std::string Element(std::string_view tag, std::string_view text) {
  if (text.empty()) return "";
  std::string name(tag);
  return "\n<" + name + ">" + EscapeXml(text) + "</" + name + ">";
}

std::string XmlLimits(const ChannelLimits& limits) {
  // Only the three thresholds count here: messages alone write nothing, while any threshold adds
  // whichever messages are present and LimitMode 1.
  if (!limits.any()) return "";
  return Element("LimitMaxError", limits.max_error) +
         Element("LimitMaxWarning", limits.max_warning) +
         Element("LimitMinError", limits.min_error) +
         Element("LimitErrorMsg", limits.error_message) +
         Element("LimitWarningMsg", limits.warning_message) + "\n<LimitMode>1</LimitMode>";
}

// The texts are the writer's cut copies.
void AppendXmlChannel(Output& output, const Channel& channel) {
  std::string text = "\n<Result><Channel>" + EscapeXml(channel.name) + "</Channel>";
  // A custom unit with empty text writes no Unit element at all, and a custom text such as
  // "PerCent" is written unchanged, not mapped as in the other modes.
  if (channel.prtg_unit != PrtgUnit::kCustom) {
    text += Element("Unit", NamesOf(channel.prtg_unit).prtg);
  } else if (!channel.unit.empty()) {
    text += "\n<Unit>Custom</Unit>" + Element("CustomUnit", channel.unit);
  }
  if (channel.is_float) text += "\n<Float>1</Float>";
  text += XmlLimits(channel.limits);
  text += "\n<Value>" + EscapeXml(channel.value) + "</Value></Result>\n";
  output.OutputBuffer.AppendCut(text);
}

}  // namespace

std::string ChannelKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (std::string_view(" /\\[]*():-").find(c) != std::string_view::npos) c = '_';
  }
  // The dot is looked up after the other replacements and only once, so "A.B.C" gives "A_B.C".
  std::size_t dot = key.find('.');
  if (dot != std::string::npos) key[dot] = '_';
  return key;
}

std::string_view UnitDisplayText(std::string_view unit) {
  // Matches are exact and case-sensitive: "percent" comes back as it is.
  if (unit.empty()) return "#";
  if (unit == "PerCent") return "%";
  if (unit == "TimeResponse") return "mSec";
  return unit;
}

void WriteChannel(Output& output, const ParameterKeywords& keywords, const Channel& channel) {
  // Counted before any mode check, so with CH=N the value written is that of the N-th call,
  // including calls that wrote nothing.
  ++output.ChannelCount;
  if (output.mode == OutputMode::kTessaryn && output.ChannelCount > kMaxTessarynChannels) return;
  ChannelText name(channel.name), value(channel.value), unit(channel.unit);
  ChannelText key(ChannelKey(name.view()));
  // The XML branch never uses this text; it takes PRTG's long names from NamesOf and custom units
  // from the channel.
  ChannelText display(channel.prtg_unit == PrtgUnit::kCustom ? UnitDisplayText(unit.view())
                                                             : NamesOf(channel.prtg_unit).shown);

  std::string text;
  switch (output.mode) {
    case OutputMode::kTessaryn:
      text = "\n\nMessage." + key.str() + ": " + name.str() + " (" + display.str() + ")" +
             "\nStatistic." + key.str() + ": " + value.str();
      break;
    case OutputMode::kCorvane:
      if (!keywords.channel) {
        text = "\n> " + name.str() + ": " + value.str() + " " + display.str();
      } else if (*keywords.channel == output.ChannelCount) {
        text = value.str();
      }
      break;
    default: {
      // The copy carries the cut texts; its views point into the locals above, which outlive the
      // call to AppendXmlChannel.
      Channel copy = channel;
      copy.name = name.view();
      copy.value = value.view();
      copy.unit = unit.view();
      return AppendXmlChannel(output, copy);
    }
  }
  output.OutputBuffer.AppendCut(text);
}

void WriteChannel(Output& output, const ParameterKeywords& keywords, std::string_view name,
                  std::string_view value, std::string_view unit) {
  // The remaining members keep their defaults: a custom unit, no decimals flag and no limits.
  WriteChannel(output, keywords, Channel{.name = name, .value = value, .unit = unit});
}
