/*
 * Finds the executable's machine first and reads the signature's facts only once that succeeds; a
 * file without a machine gives an empty name, no signer and both flags false.
 */
#include "package_facts.h"

#include <optional>
#include <string>

#include "config/pe_image.h"
#include "signature_check.h"

PackageFacts ReadPackageFacts(const uint8_t* file, size_t size) {
    PackageFacts facts;
    std::optional<uint16_t> machine = ExecutableMachine(file, size);
    if (!machine) return facts;
    facts.machine = *machine == 0x14C ? "i686" : *machine == 0x8664 ? "x86_64" : "machine " + std::to_string(*machine);
    const SignatureFacts signature = ReadSignatureFacts(file, size);
    facts.isSigned = signature.isSigned;
    facts.signer = signature.signer;
    facts.timestamped = signature.timestamped;
    return facts;
}
