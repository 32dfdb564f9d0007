#pragma once
// Byte array comparison that names the first difference instead of printing megabytes.
#include <QByteArray>
#include <gtest/gtest.h>

inline ::testing::AssertionResult sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a == b) return ::testing::AssertionSuccess();
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return ::testing::AssertionFailure()
           << "sizes " << a.size() << "/" << b.size() << ", first difference at " << i;
}
