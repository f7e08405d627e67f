/*
 * Keeps the three names in function-local strings that are allocated once and never freed, so
 * every caller shares them. The defaults stand until set or setFaqLocation replaces them.
 */
#include "PX_Files/PX_ProductIdentity.h"
#include "platform/PX_KeptForever.h"

namespace {
std::string& makerName() {
    static std::string& name =
        PX_keptForever(new std::string("navo")); // never destroyed: instances may outlive statics
    return name;
}
std::string& productName() {
    static std::string& name = PX_keptForever(new std::string("Marlo"));
    return name;
}
std::string& faq() {
    static std::string& location = PX_keptForever(new std::string("our web site"));
    return location;
}
} // namespace

void PX_ProductIdentity::set(const char* maker, const char* product) {
    // A null or empty argument leaves the current name, so set(nullptr, "X") changes only the
    // product.
    if (maker && *maker) makerName() = maker;
    if (product && *product) productName() = product;
}

void PX_ProductIdentity::setFaqLocation(const char* location) {
    // An empty location is accepted, unlike an empty maker or product.
    if (location) faq() = location;
}

const std::string& PX_ProductIdentity::maker() {
    return makerName();
}

const std::string& PX_ProductIdentity::product() {
    return productName();
}

std::string PX_ProductIdentity::alternateFolderName() {
    return productName() + ".data";
}

const std::string& PX_ProductIdentity::faqLocation() {
    return faq();
}
