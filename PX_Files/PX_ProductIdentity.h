// PX_ProductIdentity: the names the file layer builds folders and messages from: the maker's
// folder name ("navo" by default), the product's ("Marlo"), the alternate data folder beside the
// library ("<product>.data") and the FAQ location named in the permission messages. The product's
// core sets them once before the first folder request; host's creating thread only (the names
// are read without a lock).
#pragma once

#include <string>

class PX_ProductIdentity {
public:
    static void set(const char* maker, const char* product);
    static void setFaqLocation(const char* location);

    static const std::string& maker();
    static const std::string& product();
    static std::string alternateFolderName(); // product + ".data"
    static const std::string& faqLocation();
};
