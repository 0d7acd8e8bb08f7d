#include "AppServerProcess.h"
#include "CompanyDatabase.h"
#include "NetConnection.h"
#include "SocketErrors.h"
#include "WireError.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real program on an ephemeral port over an SQLite file with the schema.
class AppServerProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        databasePath = directory.filePath(QStringLiteral("cot.db"));
        {
            QSqlDatabase database = CompanyDatabase::open({QStringLiteral("sqlite"), databasePath, {}, 0, {}, {}},
                                                          QStringLiteral("schema"), CompanyDatabase::Access::Create);
            CompanyDatabase::createSchema(database);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    }

    QStringList arguments() const
    {
        return {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db-path"), databasePath};
    }

    void connectTo(const AppServerProcess &server, const QString &serverName)
    {
        connection.SetServerName(serverName);
        connection.SetHost(server.address());
        connection.SetPort(server.port());
    }

    QTemporaryDir directory;
    QString databasePath;
    TNetConnection connection{nullptr};
};

TEST_F(AppServerProgram, AnswersGetConsultaChtAndStopsCleanlyOnSigterm)
{
    AppServerProcess server(arguments());
    EXPECT_EQ(server.address(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);
    connectTo(server, QStringLiteral("Cot09900.rdmConsultaCHT"));

    AnsiString clientes("T"), funcionarios("T"), situacao("_P_");
    TDateTime inicial(45292.0), final(45322.0);
    const Variant packet = OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                                       {Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                                        Variant::ByRef(inicial), Variant::ByRef(final)});
    EXPECT_EQ(packet.VarType(), varArrayOfByte);
    EXPECT_FALSE(packet.toByteArray().isEmpty());
    EXPECT_EQ(situacao, AnsiString("_P_"));
    EXPECT_EQ(final.Val, 45322.0);

    connection.Close();
    EXPECT_TRUE(server.terminate()) << server.standardError().toStdString();
}

TEST_F(AppServerProgram, UnknownObjectIsRefusedAtConnect)
{
    AppServerProcess server(arguments());
    connectTo(server, QStringLiteral("Cot09900.rdmOutro"));
    try {
        connection.AppServer();
        FAIL() << "connected to an unknown object";
    } catch (const ERemoteException &error) {
        EXPECT_EQ(error.Message().toStdString(), "Objeto remoto desconhecido: Cot09900.rdmOutro.");
    }
}

TEST_F(AppServerProgram, RefusesABadOption)
{
    EXPECT_THROW(AppServerProcess({QStringLiteral("--port"), QStringLiteral("70000")}), std::runtime_error);
}

} // namespace
