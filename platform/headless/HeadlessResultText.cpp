// Result-text contract (platform/ResultText.h) on the headless machine: a small message table.
#include "platform/ResultText.h"

bool SystemResultText(Result code, std::u16string& text)
{
    // A few texts the way a system message table has them, enough to show both paths.
    switch (static_cast<uint32_t>(code)) {
    case 0x80004005u: text = u"Unspecified error"; return true;
    case 0x80070005u: text = u"Access is denied."; return true;
    case 0x80070057u: text = u"The parameter is incorrect."; return true;
    case 0x8007000Eu: text = u"Not enough memory resources are available to complete this operation."; return true;
    case 0x80070002u: text = u"The system cannot find the file specified."; return true;
    default: return false;
    }
}
