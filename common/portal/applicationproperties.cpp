/*
 * Carries the boolean facts about a program between an object and a keyed message, and compares
 * two such objects. A single table pairs each message key with a pointer to the member holding its
 * value; the reading constructor, toMessage() and operator== all walk it, so they agree on which
 * booleans take part.
 */
#include "applicationproperties.h"

#include "clientmessage.h"

namespace {

// The boolean fields with their message keys, in declaration order.
struct Field
{
    const char *key;
    bool ApplicationProperties::*member;
};

// The keys are the wire form: a key that differs between the two ends reads as false there,
// without an error. A boolean member without a row would be neither sent nor compared.
const Field fields[] = {
    {"is valid", &ApplicationProperties::isValid},
    {"is mpi", &ApplicationProperties::isMpi},
    {"is cuda", &ApplicationProperties::isCuda},
    {"is rocm", &ApplicationProperties::isRocm},
    {"is intelxe", &ApplicationProperties::isIntelXe},
    {"is open mp", &ApplicationProperties::isOpenMp},
    {"is static lum sampler", &ApplicationProperties::isStaticLumSampler},
    {"is static lum wrapper", &ApplicationProperties::isStaticLumWrapper},
    {"is dynamic lum sampler", &ApplicationProperties::isDynamicLumSampler},
    {"is dynamic lum wrapper", &ApplicationProperties::isDynamicLumWrapper},
    {"is dynamic lum valid", &ApplicationProperties::isDynamicLumValid},
    {"is static linked", &ApplicationProperties::isStaticLinked},
    {"is static linked is valid", &ApplicationProperties::isStaticLinkedIsValid},
    {"is static mpi", &ApplicationProperties::isStaticMpi},
    {"has .eh_frame_hdr section is valid", &ApplicationProperties::hasEhFrameHdrSectionIsValid},
    {"has .eh_frame_hdr section", &ApplicationProperties::hasEhFrameHdrSection},
    {"is mpc", &ApplicationProperties::isMpc},
    {"is shmem", &ApplicationProperties::isShmem},
    {"memory debugging linked", &ApplicationProperties::memoryDebuggingLinked},
};

} // namespace

// A missing key yields an invalid variant, whose toBool() is false, the same as the member's
// default.
ApplicationProperties::ApplicationProperties(const ClientMessage &message)
{
    for (const Field &field : fields)
        this->*field.member = message.value(QLatin1String(field.key)).toBool();
}

ClientMessage ApplicationProperties::toMessage() const
{
    ClientMessage message;
    for (const Field &field : fields)
        message.insert(QLatin1String(field.key), this->*field.member);
    return message;
}

bool ApplicationProperties::operator==(const ApplicationProperties &other) const
{
    for (const Field &field : fields) {
        if (this->*field.member != other.*field.member)
            return false;
    }
    // Not in the table, so an object with a Python version differs from its own copy rebuilt from
    // toMessage().
    return pythonVersion == other.pythonVersion;
}
