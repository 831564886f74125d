#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where a B-tree writes its pages: a page gets a new place and id each time it is written, so
// the tree that the file header names is never changed under it.
struct PstBlockRef
{
    quint64 bid = 0;
    quint64 ib = 0;
};

class CPstPageSink
{
public:
    virtual ~CPstPageSink() = default;
    // content: the page before its trailer (kPageDataSize bytes).
    virtual PstBlockRef WritePage(const QByteArray& content, quint8 pageType) = 0;
    // The page is no longer referenced once the next header is written.
    virtual void ReleasePage(const PstBlockRef& page) = 0;
};
