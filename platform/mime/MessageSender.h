#pragma once

#include <QString>

typedef struct _GMimeMessage GMimeMessage;

// The sender a message names: the first mailbox of its From field (a group's members
// included), else of its Sender field. A sender without an address keeps its name, although
// the mail library finds no mailbox in it: "Name <>" (calendar notices and delivery reports
// carry it) and the empty group "Name:;". Both texts are empty when the message names nobody.
struct MessageSender
{
    QString name;
    QString address;

    static MessageSender Of(GMimeMessage* message);
    bool IsEmpty() const { return name.isEmpty() && address.isEmpty(); }
};
