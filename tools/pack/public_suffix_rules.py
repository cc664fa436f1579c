#!/usr/bin/env python3
"""Turns the public suffix list into the rule table pack is built with.

Usage: public_suffix_rules.py <public_suffix_list.dat> <output .inc>

Every rule of the list (both its ICANN and its private part) becomes one
string literal, in ASCII: labels in other scripts are written the way host
names carry them (punycode, "xn--..."), as trustedHosts must be written.
"""
import sys


def ascii_rule(rule):
    labels = []
    for label in rule.split("."):
        if label.isascii():
            labels.append(label.lower())
        else:
            labels.append("xn--" + label.lower().encode("punycode").decode("ascii"))
    return ".".join(labels)


def main(source, output):
    rules = set()
    with open(source, encoding="utf-8") as text:
        for line in text:
            rule = line.split()[0] if line.split() else ""
            if not rule or rule.startswith("//"):
                continue
            rules.add(ascii_rule(rule))
    with open(output, "w", encoding="ascii") as out:
        out.write("// Made by public_suffix_rules.py from %s: do not edit.\n" % source)
        out.write("const char* const kPublicSuffixRules[] = {\n")
        for rule in sorted(rules):
            out.write('    "%s",\n' % rule)
        out.write("};\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
