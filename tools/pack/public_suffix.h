#pragma once
// The public suffix list (Debian's publicsuffix package, built into pack):
// the names under which anyone may register a name of their own (com,
// com.cn, github.io ...). Trusting one would trust every site under it.
#include <string>

// Whether `host` (lower-case ASCII, as IsHostName takes it) is a public
// suffix by the list's rules: a rule names it, a wildcard rule ("*.ck")
// names its parent and no exception ("!www.ck") names it; and a single
// label is one in any case (the list's implicit "*" rule).
bool IsPublicSuffix(const std::string& host);

// A rule of the list that lies below `host` ("s3.amazonaws.com" below
// "amazonaws.com", "*.kawasaki.jp" below "kawasaki.jp"), or empty when
// none does. Trusting such a host trusts its subdomains, and with them
// every site registered under that suffix.
std::string PublicSuffixBelow(const std::string& host);
