// JsCallClient's arguments as page script may pass them: the input is
// read as a list of script values (kind, integer, text), decoded, and the
// command's text handed to the rules that use it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/script_commands.h"

namespace {
// Takes `count` bytes from the input, or what is left.
std::string Take(const uint8_t*& data, size_t& size, size_t count) {
    count = count < size ? count : size;
    std::string bytes(reinterpret_cast<const char*>(data), count);
    data += count;
    size -= count;
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptValue> arguments;
    while (size > 0 && arguments.size() < 8) {
        ScriptValue value;
        uint8_t head = uint8_t(Take(data, size, 1)[0]);
        value.kind = ScriptValue::Kind(head % 3);
        std::string integer = Take(data, size, 8);
        std::memcpy(&value.integer, integer.data(), integer.size());
        std::string text = Take(data, size, head / 3);
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            value.text += wchar_t(uint8_t(text[i]) | uint8_t(text[i + 1]) << 8);
        arguments.push_back(value);
    }
    JsClientCall call = DecodeJsCallClient(arguments);
    if (arguments.empty() && (call.command != 0 || call.text)) __builtin_trap();
    if (!arguments.empty() && arguments[0].kind == ScriptValue::kString && (call.command < 0 || call.command > 9))
        __builtin_trap();
    if (call.text) {
        std::string narrow(call.text->begin(), call.text->end());
        IsAcceptableServiceLink(narrow, {"http", "https", "tencent"});
        if (TitleWithSuffix("\xD0\xC7\xB3\xBD", narrow).size() > 255) __builtin_trap();
    }
    return 0;
}
