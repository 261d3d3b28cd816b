/*
 * Tests getting a logged-in session, the slot bracket around a piece of work, and the session
 * guard. rvGetLoggedInSession opens a session into a ManagedSession holder and logs in. The tests
 * check its return code, error text and log records, and whether the session stays open.
 * rvInSlotBracket initialises the library, gets a logged-in session, runs the work, then closes
 * the session and finalises. Call counts show that cleanup runs on success, on a refused login and
 * on a thrown exception.
 */
#include "FaultInjectingFunctionList.h"
#include "RecordingLogTarget.h"
#include "TokenUnderTest.h"
#include "vokt.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vantorel::testing::FaultInjectingFunctionList;
using Records = std::vector<RecordingLogTarget::Record>;

// A session counts as open when C_GetSessionInfo accepts its handle. Any error counts as closed.
bool sessionIsOpen(CK_SESSION_HANDLE session)
{
    CK_SESSION_INFO info{};
    return g_ptr->C_GetSessionInfo(session, &info) == CKR_OK;
}

TEST(LoggedInSession, TheRightPinOpensALoggedInSessionWithoutLogRecords)
{
    TokenUnderTest token;
    token.start();
    RecordingLogTarget log;
    CCryptoUtils crypto(&log);
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    std::string err;

    ASSERT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), token.pin(), CKU_USER, CKF_SERIAL_SESSION),
              CKR_OK);
    EXPECT_FALSE(session.closed);
    CK_SESSION_INFO info{};
    ASSERT_EQ(g_ptr->C_GetSessionInfo(session.hSession, &info), CKR_OK);
    // The flags lack CKF_RW_SESSION, so a user login gives the read-only user state.
    EXPECT_EQ(info.state, CKS_RO_USER_FUNCTIONS);
    EXPECT_TRUE(log.records().empty());
}

TEST(LoggedInSession, AWrongPinIsRefusedAndTheSessionStaysOpenForTheCaller)
{
    TokenUnderTest token;
    token.start();
    RecordingLogTarget log;
    CCryptoUtils crypto(&log);
    ManagedSession session{0, true};
    std::string err;

    // One wrong PIN only: repeated ones could lock the token.
    EXPECT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), "654321", CKU_USER, CKF_SERIAL_SESSION),
              CKR_PIN_INCORRECT);
    EXPECT_EQ(err, "Vokt Login failed.");
    // The log carries the return code in hex, and 0xa0 is CKR_PIN_INCORRECT.
    EXPECT_EQ(log.records(), (Records{{40, "Login failed: 0xa0"}}));
    // A refused login does not close the session. The holder still owns it until the guard below
    // closes it.
    EXPECT_FALSE(session.closed);
    EXPECT_TRUE(sessionIsOpen(session.hSession));
    {
        SessionGuard closeSession(session);
    }
    EXPECT_TRUE(session.closed);
    EXPECT_FALSE(sessionIsOpen(session.hSession));
}

TEST(LoggedInSession, ThePinReachesTheLoginAsTheCallersOwnBytes)
{
    TokenUnderTest token;
    token.start();
    RecordingLogTarget log;
    CCryptoUtils crypto(&log);
    std::string err;
    // The right PIN as a SecretBuffer and as a string, plus a wrong one, each used for one login.
    const SecretBuffer secretPin(token.pin().data(), token.pin().size());
    const std::string textPin = token.pin();
    const SecretBuffer wrongPin("654321", 6);
    FaultInjectingFunctionList faults;
    {
        ManagedSession session{0, true};
        SessionGuard closeSession(session);
        EXPECT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), secretPin, CKU_USER, CKF_SERIAL_SESSION),
                  CKR_OK);
    }
    {
        ManagedSession session{0, true};
        SessionGuard closeSession(session);
        EXPECT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), textPin, CKU_USER, CKF_SERIAL_SESSION),
                  CKR_OK);
    }
    {
        ManagedSession session{0, true};
        SessionGuard closeSession(session);
        EXPECT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), wrongPin, CKU_USER, CKF_SERIAL_SESSION),
                  CKR_PIN_INCORRECT);
        EXPECT_EQ(err, "Vokt Login failed.");
    }
    const auto pins = faults.loginPins();
    ASSERT_EQ(pins.size(), 3u);
    // The recorded pointers are the callers' own data, so the PIN reaches C_Login without a copy.
    // The wrong PIN is checked by pointer only.
    EXPECT_EQ(pins[0].bytes, secretPin.data());
    EXPECT_EQ(pins[0].length, secretPin.size());
    EXPECT_EQ(pins[1].bytes, reinterpret_cast<const unsigned char*>(textPin.data()));
    EXPECT_EQ(pins[1].length, textPin.size());
    EXPECT_EQ(pins[2].bytes, wrongPin.data());
    // Only the wrong PIN leaves a log record.
    EXPECT_EQ(log.records(), (Records{{40, "Login failed: 0xa0"}}));
}

TEST(LoggedInSession, AnAlreadyLoggedInUserCountsAsSuccess)
{
    TokenUnderTest token;
    token.start();
    RecordingLogTarget log;
    CCryptoUtils crypto(&log);
    ManagedSession first{0, true};
    SessionGuard closeFirst(first);
    ManagedSession second{0, true};
    SessionGuard closeSecond(second);
    std::string err;

    ASSERT_EQ(crypto.rvGetLoggedInSession(first, err, token.slot(), token.pin(), CKU_USER, CKF_SERIAL_SESSION), CKR_OK);
    FaultInjectingFunctionList faults;
    // The library answers CKR_USER_ALREADY_LOGGED_IN before it looks at the PIN.
    EXPECT_EQ(crypto.rvGetLoggedInSession(second, err, token.slot(), "000000", CKU_USER, CKF_SERIAL_SESSION), CKR_OK);
    // faults was created after the first login, so the one C_Login counted is the second holder's.
    // Its already-logged-in answer is taken as success.
    EXPECT_EQ(faults.calls("C_Login"), 1u);
    EXPECT_FALSE(second.closed);
    EXPECT_TRUE(log.records().empty());
}

TEST(LoggedInSession, ReusingAHolderClosesItsFirstSession)
{
    TokenUnderTest token;
    token.start();
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    SessionGuard closeSession(session);
    std::string err;

    ASSERT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), token.pin(), CKU_USER, CKF_SERIAL_SESSION),
              CKR_OK);
    const CK_SESSION_HANDLE firstSession = session.hSession;
    FaultInjectingFunctionList faults;
    // The second call asks for a read-write session, and the holder's first session is closed
    // exactly once.
    ASSERT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), token.pin(), CKU_USER,
                                          CKF_SERIAL_SESSION | CKF_RW_SESSION),
              CKR_OK);
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_NE(session.hSession, firstSession);
    EXPECT_FALSE(sessionIsOpen(firstSession));
    EXPECT_TRUE(sessionIsOpen(session.hSession));
}

TEST(LoggedInSession, ASessionThatDoesNotOpenIsReported)
{
    TokenUnderTest token;
    token.start();
    RecordingLogTarget log;
    CCryptoUtils crypto(&log);
    ManagedSession session{0, true};
    std::string err;
    FaultInjectingFunctionList faults;
    faults.failCall("C_OpenSession", CKR_TOKEN_NOT_PRESENT);

    EXPECT_EQ(crypto.rvGetLoggedInSession(session, err, token.slot(), token.pin(), CKU_USER, CKF_SERIAL_SESSION),
              CKR_TOKEN_NOT_PRESENT);
    EXPECT_EQ(err, "Failed to open session.");
    EXPECT_EQ(log.records(), (Records{{40, "OpenSession failed: 0xe0"}}));
    // When the session never opens, the holder stays marked closed and no login is tried.
    EXPECT_TRUE(session.closed);
    EXPECT_EQ(faults.calls("C_Login"), 0u);
}

// The slot bracket initialises the library itself, so these tests start with it uninitialised.
class SlotBracketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The token is started to learn its slot. The library is then finalised, so the bracket
        // has to initialise it itself.
        token.start();
        slot = token.slot();
        g_ptr->C_Finalize(nullptr);
    }
    // Initialises the library again after each test, because the bracket finalises it on the way
    // out.
    void TearDown() override { g_ptr->C_Initialize(nullptr); }

    TokenUnderTest token;
    CK_SLOT_ID slot = 0;
    RecordingLogTarget log;
    CCryptoUtils crypto{&log};
    std::string err;
};

TEST_F(SlotBracketTest, WorkRunsOnALoggedInSessionThatIsClosedAndFinalisedAfterwards)
{
    FaultInjectingFunctionList faults;
    bool workRan = false;
    const CK_RV rv = crypto.rvInSlotBracket(err, slot, token.pin(), CKF_SERIAL_SESSION, [&](ManagedSession& session) {
        workRan = true;
        EXPECT_FALSE(session.closed);
        CK_SESSION_INFO info{};
        EXPECT_EQ(g_ptr->C_GetSessionInfo(session.hSession, &info), CKR_OK);
        EXPECT_EQ(info.state, CKS_RO_USER_FUNCTIONS);
        return CKR_OK;
    });
    EXPECT_EQ(rv, CKR_OK);
    EXPECT_TRUE(workRan);
    // The bracket calls each of these exactly once: initialise, close its session, and finalise.
    EXPECT_EQ(faults.calls("C_Initialize"), 1u);
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
}

TEST_F(SlotBracketTest, TheWorkResultIsReturned)
{
    FaultInjectingFunctionList faults;
    EXPECT_EQ(crypto.rvInSlotBracket(err, slot, token.pin(), CKF_SERIAL_SESSION,
                                     [](ManagedSession&) { return CKR_KEY_HANDLE_INVALID; }),
              CKR_KEY_HANDLE_INVALID);
    // The work's own code is returned unchanged, and cleanup still runs once.
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
}

TEST_F(SlotBracketTest, ARefusedLoginStillClosesTheSessionAndFinalises)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_Login", CKR_PIN_LOCKED);
    bool workRan = false;
    EXPECT_EQ(crypto.rvInSlotBracket(err, slot, token.pin(), CKF_SERIAL_SESSION,
                                     [&](ManagedSession&) {
                                         workRan = true;
                                         return CKR_OK;
                                     }),
              CKR_PIN_LOCKED);
    EXPECT_FALSE(workRan);
    EXPECT_EQ(err, "Vokt Login failed.");
    // 0xa4 is CKR_PIN_LOCKED. The work never runs, yet the session is still closed and the library
    // finalised.
    EXPECT_EQ(log.records(), (Records{{40, "Login failed: 0xa4"}}));
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
}

TEST_F(SlotBracketTest, AnExceptionFromTheWorkStillClosesTheSessionAndFinalises)
{
    FaultInjectingFunctionList faults;
    EXPECT_THROW(crypto.rvInSlotBracket(err, slot, token.pin(), CKF_SERIAL_SESSION,
                                        [](ManagedSession&) -> CK_RV { throw std::runtime_error("work failed"); }),
                 std::runtime_error);
    // By the time the exception leaves the bracket, the session has been closed and the library
    // finalised, once each.
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    EXPECT_EQ(faults.calls("C_Finalize"), 1u);
}

TEST_F(SlotBracketTest, AFailedInitialiseEndsTheOperationWithoutFinalising)
{
    FaultInjectingFunctionList faults;
    faults.failCall("C_Initialize", CKR_GENERAL_ERROR);
    EXPECT_EQ(
        crypto.rvInSlotBracket(err, slot, token.pin(), CKF_SERIAL_SESSION, [](ManagedSession&) { return CKR_OK; }),
        CKR_GENERAL_ERROR);
    // When initialisation fails, nothing else runs: no session is opened and C_Finalize is never
    // called.
    EXPECT_EQ(faults.calls("C_OpenSession"), 0u);
    EXPECT_EQ(faults.calls("C_Finalize"), 0u);
}

TEST(TokenGuards, ASessionGuardClosesTheSessionOnce)
{
    TokenUnderTest token;
    token.start();
    CCryptoUtils crypto;
    ManagedSession session{0, true};
    token.openSession(crypto, session);
    FaultInjectingFunctionList faults;
    {
        SessionGuard guard(session);
    }
    // The guard closes the session on scope exit and marks the holder closed.
    EXPECT_TRUE(session.closed);
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
    {
        SessionGuard onClosedHolder(session);
    }
    // A guard on a holder already marked closed makes no C_CloseSession call.
    EXPECT_EQ(faults.calls("C_CloseSession"), 1u);
}

}  // namespace
