#include "rfc/run_log.h"

#include <string>

#include "base/text.h"

void WriteRunLog(RunLog& log, const PathMap& paths, bool syslog, std::int32_t code,
                 std::string_view event, std::string_view detail) {
  if (!syslog) return;
  if (!log.RunLogStream && !log.open_failed) {
    log.RunLogStream = OpenForAppending(paths, kRunLogFile);
    log.open_failed = !log.RunLogStream;
  }
  if (!log.RunLogStream) return;
  // Several processes may append to the log at once, and each line must
  // reach the file in one write call so that it lands whole: the line is
  // composed first ("%d %s %s\n"; a text ends at a zero byte, as with %s)
  // and handed over in one piece. The stream is fully buffered and the
  // lines are short, so the flush writes the whole line at once.
  const std::string_view zero("\0", 1);
  std::string line = std::to_string(code);
  line += ' ';
  line += CutBefore(event, zero);
  line += ' ';
  line += CutBefore(detail, zero);
  line += '\n';
  AppendWhole(log.RunLogStream.get(), line);
}
