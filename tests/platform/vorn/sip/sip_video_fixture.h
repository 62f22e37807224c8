#pragma once

#include "sip_calls_fixture.h"
#include "support/picture_content.h"

#include <QImage>
#include <QSet>

constexpr int VideoFlowing = 3; // video both ways
constexpr int VideoAsked = 1;
constexpr int VideoOfferedByPeer = 2;

// The pictures a call's video brought, one side's (the other party's or the camera's).
struct Pictures
{
    int count = 0;
    QImage last;
    int changes = 0; // pictures that differed from the one before

    void add(const QImage& picture);
};

// Video calls over SIP through the private Kamailio: Alice (the SIP back end) and Bob (a second SIP
// agent), each with a synthetic camera of a different size, so that each picture tells whose camera
// took it; the pictures Alice's calls bring are collected.
class SipVideoFixture : public SipCallsFixture
{
    Q_OBJECT

protected slots:
    void init();

protected:
    bool aliceHasCamera() const override { return true; }
    // Alice's call with Bob, placed (by either) and answered, Alice's side with the media given; its
    // session.
    int callWith(bool alicePlaces, const QString& aliceMedia);
    // Collects the pictures of Alice's connection (again after startAlice).
    void watchPictures();

    Pictures m_Remote;
    Pictures m_Preview;
    QSet<int> m_PictureSessions;
};
