// The --inject list: kinds, their parameters and the checks that give clear errors.
#include "injection.h"

#include <cstdio>

#include "option_table.h"

namespace veltrano::sim {

namespace {

struct KindName {
    const char* Name;
    InjectKind Kind;
};
// The kind names as --inject takes them and as InjectKindName returns them.
constexpr KindName kKinds[] = {{"jam", InjectKind::Jam},
                               {"spoof", InjectKind::Spoof},
                               {"jump", InjectKind::Jump},
                               {"clock", InjectKind::Clock},
                               {"blockage", InjectKind::Blockage}};

// A parameter a kind takes: its name, the field it sets and the range allowed.
struct Parameter {
    InjectKind Kind;
    const char* Name;
    // A member pointer into Injection, so one parse loop can set any kind's field.
    double Injection::*Field;
    double Low, High;
};
// The same name may belong to several kinds, as "bearing" does for spoof and jump, so lookup
// matches kind and name together. Both range ends are allowed.
constexpr Parameter kParameters[] = {
    {InjectKind::Jam, "share", &Injection::Share, 0.01, 1},
    {InjectKind::Jam, "db", &Injection::DropDb, 1, 40},
    {InjectKind::Spoof, "rise", &Injection::RiseDbPerS, 0, 5},
    {InjectKind::Spoof, "after", &Injection::WalkAfterS, 0, 3600},
    {InjectKind::Spoof, "speed", &Injection::SpeedMs, 0, 1000},
    {InjectKind::Spoof, "bearing", &Injection::BearingDeg, 0, 360},
    {InjectKind::Jump, "m", &Injection::DistanceM, 1, 1e6},
    {InjectKind::Jump, "bearing", &Injection::BearingDeg, 0, 360},
    {InjectKind::Clock, "s", &Injection::StepS, -86400, 86400},
    {InjectKind::Blockage, "from", &Injection::FromDeg, 0, 360},
    {InjectKind::Blockage, "to", &Injection::ToDeg, 0, 360},
};

// %g prints a range end in short form: 1e6 gives "1e+06" and 0.01 gives "0.01".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Returns an empty string on success, otherwise the message. On failure `out` may already be
// partly filled.
std::string ParseItem(const std::string& item, Injection& out) {
    const std::string head = "bad --inject item '" + item + "': ";
    const size_t at = item.find('@');
    if (at == std::string::npos)
        return head + "give KIND@START[+DURATION], e.g. jam@30+20 (START and DURATION in "
                      "seconds from the first epoch)";
    // The item is split at the first '@': "jam:db=20@30+20" gives form "jam:db=20" and when
    // "30+20".
    const std::string form = item.substr(0, at);
    const std::string when = item.substr(at + 1);
    const size_t colon = form.find(':');
    const std::string kind = form.substr(0, colon);
    bool known = false;
    for (const KindName& k : kKinds) {
        if (kind == k.Name) {
            out.Kind = k.Kind;
            known = true;
        }
    }
    if (!known) return head + "unknown kind '" + kind + "' (jam, spoof, jump, clock or blockage)";
    // Set before the parameters, so a given bearing replaces the jump default of 90.
    if (out.Kind == InjectKind::Jump) out.BearingDeg = 90;

    // The parameters, NAME=VALUE separated by ':'.
    size_t from = colon;
    // Each pass takes the text between this ':' and the next one or the end, so
    // "jam:share=0.5:db=20" yields "share=0.5", then "db=20". An empty pair, as after a trailing
    // ':', has no name and fails. A parameter given twice keeps its last value.
    while (from != std::string::npos) {
        const size_t next = form.find(':', from + 1);
        const std::string pair = form.substr(from + 1, next - from - 1);
        from = next;
        const size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        const Parameter* found = nullptr;
        for (const Parameter& p : kParameters)
            if (p.Kind == out.Kind && name == p.Name) found = &p;
        if (found == nullptr)
            return std::string(head).append(kind).append(" has no parameter '").append(name) + "'";
        double value = 0;
        if (eq == std::string::npos || !tools::ReadNumber(pair.substr(eq + 1), value) ||
            value < found->Low || value > found->High)
            return head + name + " takes a number from " + Number(found->Low) + " to " +
                   Number(found->High);
        out.*(found->Field) = value;
    }
    // Checked after the parameters, since the default step of 5 s is replaced only by one that is
    // given.
    if (out.Kind == InjectKind::Clock && out.StepS == 0) return head + "a clock step of 0 s";

    const size_t plus = when.find('+');
    double start = 0;
    // Without a '+', all of `when` is START.
    if (!tools::ReadNumber(when.substr(0, plus), start) || start < 0 || start > 1e7)
        return head + "START must be seconds from the first epoch, 0 or more";
    out.StartS = start;
    if (plus != std::string::npos) {
        // A step never ends, so jump and clock refuse a duration.
        if (out.Kind == InjectKind::Jump || out.Kind == InjectKind::Clock)
            return head + kind + " is a step that stays: it takes no duration";
        double duration = 0;
        if (!tools::ReadNumber(when.substr(plus + 1), duration) || duration <= 0 || duration > 1e7)
            return head + "DURATION must be seconds, more than 0";
        out.DurationS = duration;
    }
    return {};
}

} // namespace

const char* const kInjectHelp = "disturb the solutions on purpose: KIND@START[+DURATION]\n"
                                "items, comma-separated, START and DURATION in seconds\n"
                                "from the first epoch; items may overlap and without a\n"
                                "duration an effect lasts to the end. Parameters go as\n"
                                "KIND:NAME=VALUE@START (defaults shown):\n"
                                "jam       share=0.7 of the satellites lose db=15 dB-Hz,\n"
                                "          the weakest lose lock and leave the solution\n"
                                "spoof     S/N uniform and rising rise=0.5 dB-Hz/s; from\n"
                                "          after=5 s on the position walks off at speed=5\n"
                                "          m/s towards bearing=45 degrees\n"
                                "jump      the position steps m=200 metres towards\n"
                                "          bearing=90 degrees and stays (no duration)\n"
                                "clock     the receiver's time steps s=5 seconds and\n"
                                "          stays (no duration)\n"
                                "blockage  satellites at azimuths from=90 to=180 degrees\n"
                                "          vanish";

const char* InjectKindName(InjectKind kind) {
    for (const KindName& k : kKinds)
        if (k.Kind == kind) return k.Name;
    return "?";
}

// Items are split at commas, and each starts from a fresh Injection with the defaults. Parsing
// stops at the first bad item, and the earlier items stay appended. An empty text or a trailing
// comma yields an empty item, which fails for lack of '@'.
std::string ParseInjections(const std::string& text, std::vector<Injection>& out) {
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        Injection item;
        std::string error = ParseItem(text.substr(start, comma - start), item);
        if (!error.empty()) return error;
        out.push_back(item);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
}

} // namespace veltrano::sim
