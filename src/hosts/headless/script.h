// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host's script: one command a line, run in order on virtual time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcp::hosts {

// A physical key as the PC reports it.
struct ScriptKey {
    uint8_t scan = 0;
    bool extended = false;
    friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

// A key by its script name ("A", "PgDn", "KP5", "Ctrl"...), any letter case.
std::optional<ScriptKey> keyByName(std::string_view name);

// One character typed: the key, whether Shift or AltGr (the right Alt) is held for it, and the
// character it types where the keyboard handler's own US layout would not give it (else
// fromLayout, -1).
struct TypedKey {
    ScriptKey key;
    bool shift = false;
    bool altGr = false;
    int16_t character = -1;
};
std::optional<TypedKey> usLayoutKey(char32_t c);
// The same on the German keyboard of the German edition: each character on the key that
// bears it (z and y trade places, umlauts and ß on their own keys, AltGr for @ \ { } [ ] | ~).
std::optional<TypedKey> germanLayoutKey(char32_t c);

// The keyboard a script's `type` types on: the edition's.
enum class ScriptLayout : uint8_t { us, german };

struct ScriptCommand {
    enum class Kind : uint8_t {
        wait,
        key,
        down,
        up,
        type,
        screen,
        attrs,
        cursor,
        state,
        sounds,
        printer,
        clock,
        png
    };
    Kind kind = Kind::wait;
    int line = 0;
    int64_t waitUs = 0;          // wait
    std::vector<ScriptKey> keys; // key (a chord, in pressing order), down, up (one key)
    std::vector<TypedKey> typed; // type
    std::string path;            // png
};

// The word that names a command in the script and in output headers.
const char* commandName(ScriptCommand::Kind kind);

struct Script {
    std::vector<ScriptCommand> commands;
};

// Parses a whole script. On a bad line returns false with "script line N: ..." and leaves
// the script as it was.
bool parseScript(std::string_view text, Script& script, std::string& error,
                 ScriptLayout layout = ScriptLayout::us);

} // namespace pcp::hosts
