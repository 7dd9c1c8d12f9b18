/*
 * Signs eSocial event XML with a PKCS#12 certificate, posts it in a SOAP envelope over mutually
 * authenticated HTTPS, and later asks for the outcome of the batch. AssinadorESocial holds the
 * opened certificate and its password, and ESocialTransmissorHttps borrows both for the XML
 * signature (libxml2, xmlsec, OpenSSL) and for the TLS client login (libcurl). A request checks
 * the libraries, picks the address, opens the certificate, builds the body, posts it, and reads
 * the reply by local element names. Library initialisation has to succeed before the curl table or
 * xmlsec is used. Failures travel back as a message, while m_falhaGeral says whether the next
 * request would probably fail alike.
 */
#include "platform/esocialtransmissorhttps.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <xmlsec/keys.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>

#include <memory>
#include <type_traits>

namespace talvora {

namespace {

// The Action strings go into the SOAPAction header, the WrapperNs strings onto the operation
// element inside the SOAP body, and the remaining two onto the eSocial document carried within it.
const char *const EnvioAction =
    "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/ServicoEnviarLoteEventos/EnviarLoteEventos";
const char *const EnvioWrapperNs = "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0";
const char *const LoteNs = "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1";
const char *const ConsultaAction =
    "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0/"
    "ServicoConsultarLoteEventos/ConsultarLoteEventos";
const char *const ConsultaWrapperNs =
    "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0";
const char *const ConsultaNs =
    "http://www.esocial.gov.br/schema/lote/eventos/envio/consulta/retornoProcessamento/v1_0_0";

// A certificate file is a few kilobytes; a reply holds one batch of at most 50 events.
constexpr qint64 MaxCertificado = 1024 * 1024;
// Bounds more than replies: lerXml and assinar refuse larger input too, which also keeps the size
// within the int that xmlReadMemory takes.
constexpr qsizetype MaxResposta = 8 * 1024 * 1024;

// The cleartext password for the length of one call, wiped when the call ends.
class Senha
{
public:
    // Held as UTF-8, the form handed both to OpenSSL and to curl.
    explicit Senha(const QString &senha) : m_bytes(senha.toUtf8()) {}
    ~Senha()
    {
        if (!m_bytes.isEmpty())
            OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
    }
    // QByteArray shares its buffer between copies, and data() on a shared buffer detaches first.
    // With a second holder the destructor would wipe a fresh copy and leave the password in
    // memory, so copying is ruled out.
    Senha(const Senha &) = delete;
    Senha &operator=(const Senha &) = delete;
    const char *c_str() const { return m_bytes.constData(); }
    int size() const { return int(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// Keeps ASCII digits and drops the rest, so 12.345.678/0001-00 becomes 12345678000100. Comparing
// against '0' and '9' leaves out the digits of other scripts, which QChar::isDigit would accept.
QString digitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

// Escapes the five characters XML reserves, for use in element text and in attribute values.
// Working byte by byte is fine in UTF-8, because the bytes of a multi-byte character are all above
// the ASCII range and fall to the default case.
QByteArray escapado(const QString &texto)
{
    QByteArray out;
    for (const char c : texto.toUtf8()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the earliest queued OpenSSL error, usually nearest the cause, and empties the rest of the
// thread's queue so that it can't be reported for a later call. Empty when nothing was queued.
QString erroOpenSsl()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0)
        return QString();
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// ---------------------------------------------------------------- certificate

struct Certificado
{
    // The file's raw bytes, kept after parsing because postar hands them to curl as the client
    // certificate without a copy. They have to stay unchanged while a transfer runs.
    QByteArray pkcs12;
    // Both pointers are owned here. Code that gives them to a library which takes ownership must
    // raise the reference count first.
    EVP_PKEY *chave = nullptr;
    X509 *certificado = nullptr;

    Certificado() = default;
    Certificado(const Certificado &) = delete;
    Certificado &operator=(const Certificado &) = delete;
    // The OpenSSL free functions accept null, so an object left half filled by a failed
    // abrirCertificado is released correctly too.
    ~Certificado()
    {
        EVP_PKEY_free(chave);
        X509_free(certificado);
        if (!pkcs12.isEmpty())
            OPENSSL_cleanse(pkcs12.data(), size_t(pkcs12.size()));
    }
};

// Reads the file, decodes it, checks the password and then extracts the key and certificate. True
// means that both c.chave and c.certificado are set; false means that erro has the reason and c
// may be partly filled, which its destructor copes with.
bool abrirCertificado(const QString &arquivo, const Senha &senha, Certificado &c, QString &erro)
{
    const QFileInfo info(arquivo);
    QFile f(arquivo);
    if (!info.isFile() || info.size() > MaxCertificado || !f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Nao foi possivel ler o arquivo do certificado digital: %1").arg(arquivo);
        return false;
    }
    // Asks for one byte beyond the limit: if the file grew after the size check above, 1048577
    // bytes arrive and the next test refuses it instead of parsing a truncated file.
    c.pkcs12 = f.read(MaxCertificado + 1);
    if (c.pkcs12.size() > MaxCertificado) {
        erro = QStringLiteral("Nao foi possivel ler o arquivo do certificado digital: %1").arg(arquivo);
        return false;
    }

    ERR_clear_error();
    // d2i_PKCS12 advances the pointer it is given, hence a separate variable.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(c.pkcs12.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, long(c.pkcs12.size())), PKCS12_free);
    if (!p12) {
        ERR_clear_error();
        erro = QStringLiteral("O arquivo do certificado digital nao e um certificado PKCS#12 (.pfx/.p12): %1")
                   .arg(arquivo);
        return false;
    }
    // Checking the MAC first separates a wrong password from a damaged or unsupported file, each
    // with its own message. A file without a MAC goes straight on to PKCS12_parse.
    if (PKCS12_mac_present(p12.get()) && !PKCS12_verify_mac(p12.get(), senha.c_str(), senha.size())) {
        ERR_clear_error();
        erro = QStringLiteral("Senha do certificado digital incorreta.");
        return false;
    }
    STACK_OF(X509) *cadeia = nullptr;
    // The key and the certificate become the property of c, while the other certificates of the
    // file land in cadeia.
    const int ok = PKCS12_parse(p12.get(), senha.c_str(), &c.chave, &c.certificado, &cadeia);
    // The chain is not used by the signature, so it is released at once, before the result is
    // looked at. A null stack is accepted.
    sk_X509_pop_free(cadeia, X509_free);
    if (!ok) {
        erro = QStringLiteral("Nao foi possivel abrir o certificado digital: %1").arg(erroOpenSsl());
        return false;
    }
    // PKCS12_parse can succeed on a file that lacks one of the two. Signing and the validity dates
    // dereference them without a further check, so such a file stops here.
    if (!c.chave || !c.certificado) {
        erro = QStringLiteral("O arquivo do certificado digital nao traz a chave privada e o certificado.");
        return false;
    }
    return true;
}

// Converts a certificate time to UTC, or to an invalid QDateTime when it can't be read.
QDateTime momento(const ASN1_TIME *t)
{
    struct tm tm = {};
    // The null test matters: ASN1_TIME_to_tm takes null to mean the current time, which would pass
    // for a real validity date.
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    // struct tm counts years from 1900 and months from 0, so 130 and 0 become the year 2030 and
    // month 1.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// ---------------------------------------------------------------- XML helpers

struct DocFree
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Compares the name without its prefix, which libxml2 keeps apart in the namespace, so replies
// match whatever prefixes the service chooses. A null node gives false, and the lookups below rely
// on that.
bool nomeLocal(const xmlNode *n, const char *nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST nome) == 0;
}

// First direct child element of that name. Null in gives null out, so lookups can be nested and
// tested once at the end.
xmlNode *filho(const xmlNode *pai, const char *nome)
{
    if (!pai)
        return nullptr;
    for (xmlNode *n = pai->children; n; n = n->next)
        if (nomeLocal(n, nome))
            return n;
    return nullptr;
}

// Follows one child per name and gives up with null at the first missing step. It does not
// backtrack: if two siblings share a name, the first one is followed.
xmlNode *caminho(const xmlNode *de, std::initializer_list<const char *> nomes)
{
    const xmlNode *n = de;
    for (const char *nome : nomes) {
        n = filho(n, nome);
        if (!n)
            return nullptr;
    }
    return const_cast<xmlNode *>(n);
}

// Skips the text, whitespace and comments that may precede the first element.
xmlNode *primeiroElemento(const xmlNode *pai)
{
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

// Depth-first search in document order that tests a node before its children, so of two nested
// elements with the same name the outer one is found. The starting node itself is not tested.
xmlNode *descendente(xmlNode *de, const char *nome)
{
    for (xmlNode *n = de ? de->children : nullptr; n; n = n->next) {
        if (nomeLocal(n, nome))
            return n;
        if (xmlNode *achado = descendente(n, nome))
            return achado;
    }
    return nullptr;
}

// xmlNodeGetContent returns a newly allocated string with the text of the node and all its
// descendants, which has to be released with xmlFree. A missing node gives an empty string.
QString texto(const xmlNode *n)
{
    if (!n)
        return QString();
    xmlChar *c = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(c)).trimmed();
    xmlFree(c);
    return s;
}

// A missing attribute and an empty one both come back as an empty string.
QString atributo(const xmlNode *n, const char *nome)
{
    xmlChar *c = xmlGetProp(n, BAD_CAST nome);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(c));
    xmlFree(c);
    return s;
}

// Outside documents: no network, no entity expansion, no DTD at all.
Doc lerXml(const QByteArray &bytes)
{
    if (bytes.size() > MaxResposta)
        return nullptr;
    Doc doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A DOCTYPE leaves a subset on the document, and its presence alone is enough for refusal.
    if (doc && (doc->intSubset || doc->extSubset))
        return nullptr;
    return doc;
}

// The element as a document of its own, its namespaces declared on it, without an XML declaration.
QByteArray serializado(xmlNode *n)
{
    xmlBuffer *buf = xmlBufferCreate();
    // No formatting option is set: indentation added here would alter content that the signature
    // already covers.
    xmlSaveCtxt *save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL);
    QByteArray out;
    if (save) {
        xmlSaveTree(save, n);
        // Closing flushes what the save context still holds, so the buffer may be read only after
        // this.
        xmlSaveClose(save);
        out = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    }
    xmlBufferFree(buf);
    return out;
}

// Cuts an element out of a larger tree, such as the SOAP envelope, by deep copy, leaving the
// original tree as it was. Empty when the element can't be copied.
QString documentoProprio(xmlNode *n)
{
    Doc copia(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode *raiz = xmlDocCopyNode(n, copia.get(), 1);
    if (!raiz)
        return QString();
    xmlDocSetRootElement(copia.get(), raiz);
    // A namespace declared on an ancestor, for example the envelope, is out of reach in the new
    // document and has to be declared on the copied root.
    xmlReconciliateNs(copia.get(), raiz);
    return QString::fromUtf8(serializado(raiz));
}

// ---------------------------------------------------------------- signing

struct Assinado
{
    QByteArray xml;  // the root element, signed, as it goes into the batch
    // Repeated on the element that wraps the event in the batch.
    QString id;
    QString evento;  // the event element's name
};

// Checks the shape of the event, appends an empty signature template to its root, assembles a key
// from the opened certificate and lets xmlsec fill the template in. The certificate stays with the
// caller: the function takes its own references and gives them back or passes them on along every
// path.
bool assinar(const QString &xml, const Certificado &c, Assinado &out, QString &erro)
{
    const QByteArray bytes = xml.toUtf8();
    Doc doc;
    // The text was just encoded as UTF-8, so that encoding is forced over whatever the XML
    // declaration inside it may name.
    if (bytes.size() <= MaxResposta)
        doc.reset(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || doc->intSubset || doc->extSubset) {
        erro = QStringLiteral("O XML do evento nao e um documento XML valido.");
        return false;
    }
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    xmlNode *evento = primeiroElemento(raiz);
    // Both helpers accept a null root, so an empty document ends here as well.
    if (!nomeLocal(raiz, "eSocial") || !evento) {
        erro = QStringLiteral("O XML do evento nao e um evento do eSocial.");
        return false;
    }
    // A second signature would sit inside the content covered by the new one, so signed input is
    // refused rather than signed again.
    if (filho(raiz, "Signature")) {
        erro = QStringLiteral("O XML do evento ja esta assinado.");
        return false;
    }
    out.id = atributo(evento, "Id");
    out.evento = QString::fromUtf8(reinterpret_cast<const char *>(evento->name));
    if (out.id.isEmpty()) {
        erro = QStringLiteral("O XML do evento nao tem o atributo Id.");
        return false;
    }

    const auto falha = [&erro] {
        erro = QStringLiteral("Nao foi possivel assinar o evento com o certificado digital.");
        return false;
    };
    // Creates the skeleton of the signature, with inclusive C14N and RSA-SHA256. The digest,
    // signature value and certificate stay empty until xmlSecDSigCtxSign computes them.
    xmlNode *assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecOpenSSLTransformRsaSha256Id, nullptr);
    if (!assinatura)
        return falha();
    // Must be in the tree before signing, since the enveloped transform locates the signature to
    // leave out by its place in the document. From here on the document owns the node.
    xmlAddChild(raiz, assinatura);
    // The empty URI makes the reference cover the whole document instead of an element found by
    // its Id.
    xmlNode *ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecOpenSSLTransformSha256Id, nullptr,
                                                   BAD_CAST "", nullptr);
    xmlNode *keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNode *x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The order of the transforms is the order of processing: first the signature itself is taken
    // out, then the remainder is canonicalised into the bytes that SHA-256 digests.
    if (!ref || !x509 || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !xmlSecTmplX509DataAddCertificate(x509))
        return falha();

    // The key from the parsed file, with the signer's certificate alone: loading the whole file through xmlsec
    // would write every certificate of the chain into the signature.
    std::unique_ptr<xmlSecKey, decltype(&xmlSecKeyDestroy)> chave(xmlSecKeyCreate(), xmlSecKeyDestroy);
    if (!chave)
        return falha();
    // Adopting takes over one reference, and the destructor of Certificado releases its own.
    // Without the extra one the key would be freed twice.
    EVP_PKEY_up_ref(c.chave);
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(c.chave);
    if (!valor) {
        EVP_PKEY_free(c.chave);
        return falha();
    }
    // Ownership of valor passes to the key only on success, so the failure path still has to
    // destroy it. The adoptions below follow the same rule.
    if (xmlSecKeySetValue(chave.get(), valor) < 0) {
        xmlSecKeyDataDestroy(valor);
        return falha();
    }
    xmlSecKeyDataPtr dadosX509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    if (!dadosX509)
        return falha();
    // Two references to the one parsed certificate (the signer's, and the one written into KeyInfo), never
    // copies: in OpenSSL 3 a copy decodes its public key again through the providers' decoders, which costs
    // about as much as the RSA signature itself.
    X509_up_ref(c.certificado);
    // This one marks the certificate as belonging to the signing key; the second adoption further
    // down supplies the one written out.
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(dadosX509, c.certificado) < 0) {
        X509_free(c.certificado);
        xmlSecKeyDataDestroy(dadosX509);
        return falha();
    }
    X509_up_ref(c.certificado);
    if (xmlSecOpenSSLKeyDataX509AdoptCert(dadosX509, c.certificado) < 0) {
        X509_free(c.certificado);
        xmlSecKeyDataDestroy(dadosX509);
        return falha();
    }
    if (xmlSecKeyAdoptData(chave.get(), dadosX509) < 0) {
        xmlSecKeyDataDestroy(dadosX509);
        return falha();
    }

    std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(nullptr),
                                                                        xmlSecDSigCtxDestroy);
    if (!ctx)
        return falha();
    // The context destroys its signKey, so the unique_ptr has to let go of it.
    ctx->signKey = chave.release();
    // Permits just the empty URI, the kind used by the reference above, so signing can't be led to
    // fetch a file or a network address.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty;
    // Computes the digest and the signature and writes them into the template, changing the
    // document in place.
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
        return falha();

    out.xml = serializado(raiz);
    return !out.xml.isEmpty() || falha();
}

// Builds a batch with exactly one event. For a 14-digit number the employer is reduced to the
// first eight digits, while the transmitter keeps all of them; for both, 11 digits mean tpInsc 2
// and any other length means 1.
QByteArray lote(const Assinado &evento, const QString &nrInscEmpregador, const QString &nrInscTransmissor)
{
    const InscricaoESocial empregador = inscricaoEmpregadorESocial(nrInscEmpregador);
    const QString transmissor = digitos(nrInscTransmissor);
    // Group 1 is for evtInfoEmpregador, and every other event goes into group 2.
    const int grupo = evento.evento == QLatin1String("evtInfoEmpregador") ? 1 : 2;
    QByteArray b;
    b += "<eSocial xmlns=\"";
    b += LoteNs;
    b += "\"><envioLoteEventos grupo=\"" + QByteArray::number(grupo) + "\">";
    b += "<ideEmpregador><tpInsc>" + QByteArray::number(empregador.tpInsc) + "</tpInsc><nrInsc>"
         + empregador.nrInsc.toLatin1() + "</nrInsc></ideEmpregador>";
    b += "<ideTransmissor><tpInsc>" + QByteArray(transmissor.size() == 11 ? "2" : "1") + "</tpInsc><nrInsc>"
         + transmissor.toLatin1() + "</nrInsc></ideTransmissor>";
    // The event goes in byte for byte as it was serialised after signing, without escaping or
    // reformatting, which would break its signature. Its Id needs escaping because libxml2
    // returned it with the entities already decoded.
    b += "<eventos><evento Id=\"" + escapado(evento.id) + "\">" + evento.xml + "</evento></eventos>";
    b += "</envioLoteEventos></eSocial>";
    return b;
}

// Wraps conteudo as it is, so it must be well-formed XML without an XML declaration. Its root
// should declare its own default namespace, or it would inherit that of the wrapper.
QByteArray envelope(const char *wrapperNs, const char *operacao, const char *parametro, const QByteArray &conteudo)
{
    QByteArray b = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    b += QByteArray("<") + operacao + " xmlns=\"" + wrapperNs + "\"><" + parametro + ">";
    b += conteudo;
    b += QByteArray("</") + parametro + "></" + operacao + ">";
    b += "</soap:Body></soap:Envelope>";
    return b;
}

// ---------------------------------------------------------------- HTTPS

size_t receber(char *dados, size_t tamanho, size_t n, void *destino)
{
    // Called by curl once per piece of the reply; the pieces accumulate in the same buffer.
    auto *corpo = static_cast<QByteArray *>(destino);
    const size_t total = tamanho * n;
    // Compares with the room left instead of adding up the sizes. Returning fewer bytes than were
    // offered makes curl stop with CURLE_WRITE_ERROR, which causaDaConexao reports as a reply that
    // is too large.
    if (qsizetype(total) > MaxResposta - corpo->size())
        return 0;  // aborts the transfer
    corpo->append(dados, qsizetype(total));
    return total;
}

// libcurl brings some thirty libraries of its own (TLS, Kerberos, LDAP, SSH...); linked, they were loaded and
// relocated at every start of the program, a third of the time to the login window. The exchange with the
// service is the only user, so the library is loaded when the first exchange needs it.
struct Curl
{
    CURLcode (*globalInit)(long);
    CURL *(*easyInit)();
    // Variadic, as in libcurl, so the compiler converts nothing: each option needs an argument of
    // exactly the type it expects, such as 1L and not 1 for a long.
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyPerform)(CURL *);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    void (*easyCleanup)(CURL *);
    const char *(*easyStrerror)(CURLcode);
    curl_slist *(*slistAppend)(curl_slist *, const char *);
    void (*slistFreeAll)(curl_slist *);
};

// Null when the library or one of its functions is missing.
const Curl *curlLoaded()
{
    // The initialiser of a local static runs once, even with several threads arriving together. A
    // failure is remembered as well, so a missing library is not looked for again during the run.
    static const Curl *const loaded = []() -> const Curl * {
        // The 4 is the library's major version, which on Linux leads to libcurl.so.4 and so needs
        // no development package.
        QLibrary library(QStringLiteral("curl"), 4);  // stays loaded for the rest of the run
        static Curl api;
        bool complete = true;
        const auto bind = [&](auto &function, const char *name) {
            // The cast takes its type from the table's field, so each pointer gets the signature
            // declared in Curl. One unresolved name leaves complete false for good.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            complete = complete && function;
        };
        bind(api.globalInit, "curl_global_init");
        bind(api.easyInit, "curl_easy_init");
        bind(api.easySetopt, "curl_easy_setopt");
        bind(api.easyPerform, "curl_easy_perform");
        bind(api.easyGetinfo, "curl_easy_getinfo");
        bind(api.easyCleanup, "curl_easy_cleanup");
        bind(api.easyStrerror, "curl_easy_strerror");
        bind(api.slistAppend, "curl_slist_append");
        bind(api.slistFreeAll, "curl_slist_free_all");
        return complete ? &api : nullptr;
    }();
    return loaded;
}

// Only reached after initialiseLibraries() succeeded.
const Curl &curl()
{
    return *curlLoaded();
}

// unique_ptr skips its deleter for a null pointer, so the library table is touched only when there
// is a handle to close. The same goes for SlistFree.
struct CurlFree
{
    void operator()(CURL *c) const { curl().easyCleanup(c); }
};
struct SlistFree
{
    void operator()(curl_slist *l) const { curl().slistFreeAll(l); }
};

// Turns a curl failure into a message for the user. detalhe is curl's error buffer, which may be
// left empty; the general text for the code then takes its place.
QString causaDaConexao(CURLcode codigo, const char *detalhe)
{
    const QString d = QString::fromUtf8(detalhe[0] ? detalhe : curl().easyStrerror(codigo)).trimmed();
    switch (codigo) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("O servidor do eSocial nao foi reconhecido como confiavel: %1").arg(d);
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("O certificado digital nao pode ser usado na conexao: %1").arg(d);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        // What a server that refuses the client certificate after the handshake leaves behind.
        return QStringLiteral("O servico do eSocial encerrou a conexao sem responder; verifique se o certificado "
                              "digital e valido para o eSocial: %1")
            .arg(d);
    // Produced when receber refuses a piece. Here and in the next case curl's own text would
    // merely mention a callback, so it is left out.
    case CURLE_WRITE_ERROR:
        return QStringLiteral("A resposta do servico do eSocial e grande demais.");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("A comunicacao com o servico do eSocial foi interrompida antes da resposta.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servico do eSocial nao respondeu a tempo: %1").arg(d);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Nao foi possivel conectar ao servico do eSocial: %1").arg(d);
    default:
        return QStringLiteral("Falha na comunicacao segura com o servico do eSocial: %1").arg(d);
    }
}

// Asked by curl while a transfer runs (at least once a second): a non-zero answer cuts it short.
int progresso(void *interrompido, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(interrompido)->load() ? 1 : 0;
}

// POSTs one SOAP request with the client certificate. False with a plain cause when no HTTP 200 came back.
// `geral` tells a failure that the next request would meet alike (no connection, timeout, secure channel,
// any HTTP error: the service answers every request to the same address alike) from a reply about this
// request. `interrompido`, once set from another thread, ends the transfer.
bool postar(const QString &url, const char *acao, const QByteArray &corpo, const Certificado &c, const Senha &senha,
            const QString &arquivoCA, const ESocialTransmissorHttps::Prazos &prazos,
            const std::atomic<bool> &interrompido, QByteArray &resposta, QString &erro, bool &geral)
{
    geral = false;
    // Checked before a handle exists, so neither the certificate nor the body is prepared for a
    // plain HTTP address. CURLOPT_PROTOCOLS_STR below sets the same limit inside curl.
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        erro = QStringLiteral("Endereco do servico do eSocial invalido: %1").arg(url);
        return false;
    }
    const Curl &api = curl();
    std::unique_ptr<CURL, CurlFree> handle(api.easyInit());
    if (!handle) {
        erro = QStringLiteral("Nao foi possivel preparar a comunicacao com o servico do eSocial.");
        return false;
    }
    std::unique_ptr<curl_slist, SlistFree> cabecalhos;
    // curl_slist_append returns the head of the list, normally the same pointer as before once the
    // list has entries. The old pointer must therefore be released first: reset alone would free
    // the list just extended. On failure it returns null and the existing list stays intact.
    const auto cabecalho = [&cabecalhos](const QByteArray &linha) {
        curl_slist *l = curl().slistAppend(cabecalhos.get(), linha.constData());
        if (l) {
            (void)cabecalhos.release();
            cabecalhos.reset(l);
        }
    };
    cabecalho("Content-Type: text/xml; charset=utf-8");
    cabecalho(QByteArray("SOAPAction: \"") + acao + "\"");
    // A header name without a value tells curl to drop the header. Otherwise it may announce a
    // larger body with Expect: 100-continue and wait for the server's go-ahead before sending it.
    cabecalho("Expect:");

    const QByteArray endereco = url.toUtf8();
    const QByteArray ca = QFile::encodeName(arquivoCA);
    // Zeroed so that causaDaConexao can tell from the first character whether curl wrote anything.
    char detalhe[CURL_ERROR_SIZE] = {};
    // With NOCOPY curl reads the bytes of c directly, so c has to outlive the transfer. The
    // const_cast only satisfies the type of the field.
    curl_blob blob{const_cast<char *>(c.pkcs12.constData()), size_t(c.pkcs12.size()), CURL_BLOB_NOCOPY};
    CURL *h = handle.get();
    api.easySetopt(h, CURLOPT_URL, endereco.constData());
    api.easySetopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed: its 3xx status comes back and is treated as a failure by the
    // test for 200.
    api.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    api.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(prazos.conexaoMs));
    // Covers the whole exchange, connection included, so it should exceed the connection limit.
    api.easySetopt(h, CURLOPT_TIMEOUT_MS, long(prazos.totalMs));
    // The two settings go together: the first checks the server's certificate chain, the second
    // that the certificate was issued for the host being called.
    api.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file of its own the request uses the authorities curl is set up with by default.
    if (!ca.isEmpty())
        api.easySetopt(h, CURLOPT_CAINFO, ca.constData());
    api.easySetopt(h, CURLOPT_SSLCERT_BLOB, &blob);
    // A P12 blob brings the private key along with the certificate, so no separate key option is
    // set; the password below opens it.
    api.easySetopt(h, CURLOPT_SSLCERTTYPE, "P12");
    api.easySetopt(h, CURLOPT_KEYPASSWD, senha.c_str());
    // curl keeps only the pointer to this list, and likewise to the body below, so both must exist
    // until the transfer ends.
    api.easySetopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    api.easySetopt(h, CURLOPT_POST, 1L);
    api.easySetopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    // The explicit length spares curl from measuring the body with strlen.
    api.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    api.easySetopt(h, CURLOPT_WRITEFUNCTION, receber);
    // Pieces are appended, so the caller has to pass in an empty buffer.
    api.easySetopt(h, CURLOPT_WRITEDATA, &resposta);
    api.easySetopt(h, CURLOPT_ERRORBUFFER, detalhe);
    api.easySetopt(h, CURLOPT_USERAGENT, "Talvora");
    // Despite its name this switches the progress callback on; with the default of 1 progresso
    // would not be called and the transfer could not be interrupted.
    api.easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(h, CURLOPT_XFERINFOFUNCTION, progresso);
    // The const_cast is needed for curl's untyped pointer; progresso restores the const and merely
    // loads the flag.
    api.easySetopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(&interrompido));

    const CURLcode codigo = api.easyPerform(h);
    long status = 0;
    // Has to be read before the handle is closed. It stays 0 when no response arrived.
    api.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // curl holds its own copy of the password while the handle lives: end it now.
    handle.reset();
    if (codigo != CURLE_OK) {
        erro = causaDaConexao(codigo, detalhe);
        geral = true;
        return false;
    }
    // A 404 or 500 sets geral, while an unfollowed 302 leaves it false.
    if (status != 200) {
        // An HTTP 4xx (a moved or refused address) is met by every request alike, as a 5xx is.
        geral = status >= 400;
        // Error replies often carry a SOAP fault, whose faultstring says more than the status. A
        // body that isn't XML simply yields no detail.
        QString falta;
        if (const Doc doc = lerXml(resposta))
            falta = texto(descendente(xmlDocGetRootElement(doc.get()), "faultstring"));
        erro = falta.isEmpty()
                   ? QStringLiteral("O servico do eSocial respondeu com o erro HTTP %1.").arg(status)
                   : QStringLiteral("O servico do eSocial respondeu com o erro HTTP %1: %2").arg(status).arg(falta);
        return false;
    }
    return true;
}

const QString RespostaIlegivel = QStringLiteral("A resposta do servico do eSocial nao pode ser lida.");
const QString SemBibliotecas =
    QStringLiteral("Nao foi possivel iniciar as bibliotecas de assinatura e transmissao do eSocial.");

// The eSocial document inside a SOAP reply, found by local names.
xmlNode *documentoDaResposta(const Doc &doc)
{
    // The returned node belongs to doc and is valid only while doc lives. The search goes down
    // through the operation's wrapper elements and stops at the outermost eSocial, which matters
    // for a query reply, where each event result holds another one.
    xmlNode *envelope = xmlDocGetRootElement(doc.get());
    if (!nomeLocal(envelope, "Envelope"))
        return nullptr;
    return descendente(filho(envelope, "Body"), "eSocial");
}

QString codigoEDescricao(const xmlNode *grupo)
{
    return texto(filho(grupo, "cdResposta")) + QStringLiteral(" - ") + texto(filho(grupo, "descResposta"));
}

QStringList ocorrencias(const xmlNode *grupo)
{
    QStringList linhas;
    // Walks the siblings after the first match, so other elements or whitespace in between are
    // passed over. A missing list gives no lines.
    for (xmlNode *n = filho(filho(grupo, "ocorrencias"), "ocorrencia"); n; n = n->next)
        if (nomeLocal(n, "ocorrencia"))
            linhas << texto(filho(n, "codigo")) + QStringLiteral(" - ") + texto(filho(n, "descricao"));
    return linhas;
}

QString rejeicao(const xmlNode *grupo)
{
    return (QStringList{codigoEDescricao(grupo)} + ocorrencias(grupo)).join(QStringLiteral("; "));
}

// A missing element reads as empty text, which toInt rejects. With null passed along by the
// lookups, ok being false thus covers every way in which a reply can fail to be the expected
// document.
int codigoResposta(const xmlNode *grupo, bool *ok)
{
    return texto(filho(grupo, "cdResposta")).toInt(ok);
}

// Environment 1 selects production and 2 the restricted one; envio chooses between sending and
// querying. Any other value sets erro and leaves url untouched.
bool urlDoAmbiente(const ESocialTransmissorHttps::Servicos &s, qint16 tpAmb, bool envio, QString &url,
                   QString &erro)
{
    if (tpAmb == 1)
        url = envio ? s.envioProducao : s.consultaProducao;
    else if (tpAmb == 2)
        url = envio ? s.envioRestrita : s.consultaRestrita;
    else {
        erro = QStringLiteral("Ambiente do eSocial invalido: %1 (1 producao, 2 producao restrita).").arg(tpAmb);
        return false;
    }
    return true;
}

} // namespace

// 12.345.678/0001-00 gives type 1 with 12345678, and a number of exactly 11 digits gives type 2
// with all of them. Fewer than eight digits are passed on as they are, since left() does not pad.
InscricaoESocial inscricaoEmpregadorESocial(const QString &numero)
{
    const QString d = digitos(numero);
    if (d.size() == 11)
        return {2, d};
    return {1, d.left(8)};
}

// An opened certificate together with the path and password that opened it. Those two let
// abertoCom recognise a repeated request, and the password is needed again when curl opens the
// same bytes for the TLS login.
struct AssinadorESocial::Aberto
{
    QString arquivo;
    std::unique_ptr<Senha> senha;
    Certificado c;
};

AssinadorESocial::AssinadorESocial() = default;
// Defined after Aberto is complete, so that its destructor can run and wipe the password and the
// file's bytes.
AssinadorESocial::~AssinadorESocial() = default;

// Closes whatever was open first, so after a failure nothing is open, not even the earlier
// certificate.
bool AssinadorESocial::abrir(const QString &certificado, const QString &senha, QString &erro)
{
    m_aberto.reset();
    if (!ESocialTransmissorHttps::initialiseLibraries()) {
        erro = SemBibliotecas;
        return false;
    }
    // Filled aside and moved into m_aberto only on success. An open signer therefore has both its
    // key and its certificate.
    auto aberto = std::make_unique<Aberto>();
    aberto->arquivo = certificado;
    aberto->senha = std::make_unique<Senha>(senha);
    if (!abrirCertificado(certificado, *aberto->senha, aberto->c, erro))
        return false;
    m_aberto = std::move(aberto);
    return true;
}

bool AssinadorESocial::aberto() const
{
    return bool(m_aberto);
}

// Compares the path and the password; the file itself is not read again.
bool AssinadorESocial::abertoCom(const QString &certificado, const QString &senha) const
{
    if (!m_aberto || m_aberto->arquivo != certificado)
        return false;
    const Senha outra(senha);
    // CRYPTO_memcmp needs equal lengths, hence the size test in front, and takes the same time
    // wherever the first difference lies.
    return outra.size() == m_aberto->senha->size()
           && CRYPTO_memcmp(outra.c_str(), m_aberto->senha->c_str(), size_t(outra.size())) == 0;
}

QDateTime AssinadorESocial::validoDe() const
{
    return m_aberto ? momento(X509_get0_notBefore(m_aberto->c.certificado)) : QDateTime();
}

QDateTime AssinadorESocial::validoAte() const
{
    return m_aberto ? momento(X509_get0_notAfter(m_aberto->c.certificado)) : QDateTime();
}

// An empty string means no objection. A date that is missing or unreadable is skipped, so with
// nothing open the answer is empty too. Both limits are inclusive: the exact moment of expiry
// still counts as valid. The comparison ignores time zones, but the message shows the local day,
// which may differ from the UTC one.
QString AssinadorESocial::recusaEm(const QDateTime &agora) const
{
    const QDateTime de = validoDe();
    const QDateTime ate = validoAte();
    if (ate.isValid() && agora > ate)
        return QStringLiteral("O certificado digital da clínica venceu em %1.")
            .arg(ate.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    if (de.isValid() && agora < de)
        return QStringLiteral("O certificado digital da clínica só é válido a partir de %1.")
            .arg(de.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    return QString();
}

bool AssinadorESocial::assinar(const QString &xml, QByteArray &assinado, QString &erro) const
{
    assinado.clear();
    if (!m_aberto) {
        erro = QStringLiteral("Nao foi possivel assinar o evento com o certificado digital.");
        return false;
    }
    Assinado evento;
    // The qualification is required, because inside the class the plain name finds this method and
    // not the free function.
    if (!talvora::assinar(xml, m_aberto->c, evento, erro))
        return false;
    assinado = evento.xml;
    return true;
}

// Opens, signs and closes in one call; the key and the password are released on return. Meant for
// a single event, since each call reads and decodes the file again.
bool assinarEventoESocial(const QString &xml, const QString &certificado, const QString &senha, QByteArray &assinado,
                          QString &erro)
{
    assinado.clear();
    erro.clear();
    AssinadorESocial assinador;
    return assinador.abrir(certificado, senha, erro) && assinador.assinar(xml, assinado, erro);
}

ESocialTransmissorHttps::Servicos ESocialTransmissorHttps::servicosOficiais()
{
    // Filled by position, so the order has to match the fields of Servicos: sending before
    // querying, production before restricted.
    return {
        QStringLiteral("https://webservices.envio.esocial.gov.br/servicos/empregador/enviarloteeventos/"
                       "WsEnviarLoteEventos.svc"),
        QStringLiteral("https://webservices.consulta.esocial.gov.br/servicos/empregador/consultarloteeventos/"
                       "WsConsultarLoteEventos.svc"),
        QStringLiteral("https://webservices.producaorestrita.esocial.gov.br/servicos/empregador/enviarloteeventos/"
                       "WsEnviarLoteEventos.svc"),
        QStringLiteral("https://webservices.producaorestrita.esocial.gov.br/servicos/empregador/"
                       "consultarloteeventos/WsConsultarLoteEventos.svc"),
    };
}

ESocialTransmissorHttps::ESocialTransmissorHttps(Servicos servicos, QString arquivoCA, Prazos prazos)
    : m_servicos(std::move(servicos)), m_arquivoCA(std::move(arquivoCA)), m_prazos(prazos)
{
}

ESocialTransmissorHttps::~ESocialTransmissorHttps() = default;

bool ESocialTransmissorHttps::certificado(const QString &arquivo, const QString &senha, QString &erro)
{
    // Reuse spares a series of requests from reading and decoding the same file each time.
    if (m_assinador.abertoCom(arquivo, senha))
        return true;
    // Counts attempts to open, including those that fail.
    ++m_aberturas;
    if (!m_assinador.abrir(arquivo, senha, erro))
        return false;
    // Never signed with, nor shown to the service, outside its validity dates: the clock of the machine, not
    // the program's, since the service judges by the real time.
    erro = m_assinador.recusaEm(QDateTime::currentDateTimeUtc());
    return erro.isEmpty();
}

// Lets a caller test the certificate before any event is sent. An empty result means no objection;
// otherwise the reason is returned and m_falhaGeral is set, since every event would meet the same
// refusal.
QString ESocialTransmissorHttps::recusaDoCertificado(const QString &arquivo, const QString &senha)
{
    m_falhaGeral = false;
    QString erro;
    if (!initialiseLibraries())
        return QString();  // the calls say so, with the event
    if (certificado(arquivo, senha, erro))
        return QString();
    m_falhaGeral = true;
    return erro;
}

bool ESocialTransmissorHttps::initialiseLibraries()
{
    // Runs once per process, and its result, good or bad, is kept for all later calls.
    static const bool ok = [] {
        // Certificates exported by older Windows tools still encrypt with RC2 or 3DES, which OpenSSL 3 keeps in
        // its legacy provider; without it such a file would read as a wrong password. The default provider stays.
        // Loaded for the whole run; kept where a leak check at exit sees it held.
        [[maybe_unused]] static OSSL_PROVIDER *const legacy = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
        // The table is tested first because curl() dereferences it without a check.
        if (!curlLoaded() || curl().globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return false;
        xmlInitParser();
        // The order is fixed: libxml2 before xmlsec, the xmlsec core before its OpenSSL part, and
        // OpenSSL's application setup before xmlSecOpenSSLInit.
        if (xmlSecInit() < 0)
            return false;
        // Compares the library loaded at run time with the headers compiled against; 1 means that
        // they are compatible.
        if (xmlSecCheckVersion() != 1)
            return false;
        if (xmlSecOpenSSLAppInit(nullptr) < 0)
            return false;
        return xmlSecOpenSSLInit() >= 0;
    }();
    return ok;
}

// Sends one signed event as a batch. On true, protocolo holds the number to query with and retorno
// the service's document; on false, protocolo is empty and retorno explains why.
bool ESocialTransmissorHttps::EnviarLoteEventos(const QString &xml, const QString &certificado,
                                                const QString &senha, qint16 tpAmb, const QString &nrInscEmpregador,
                                                const QString &nrInscTransmissor, QString &protocolo,
                                                QString &retorno)
{
    protocolo.clear();
    retorno.clear();
    // Starts as true because a failure in the libraries, the environment or the certificate would
    // strike the next event as well. It drops to false before signing, where a failure concerns
    // this event alone.
    m_falhaGeral = true;
    if (!initialiseLibraries()) {
        retorno = SemBibliotecas;
        return false;
    }
    QString url;
    if (!urlDoAmbiente(m_servicos, tpAmb, true, url, retorno))
        return false;
    // this-> is needed because the parameter of the same name hides the method.
    if (!this->certificado(certificado, senha, retorno))
        return false;
    m_falhaGeral = false;
    // Valid because certificado() has just succeeded. The reference ends with the next abrir, so
    // it must not be kept beyond this call.
    const AssinadorESocial::Aberto &aberto = *m_assinador.dados();
    Assinado evento;
    QByteArray resposta;
    if (!assinar(xml, aberto.c, evento, retorno))
        return false;
    const QByteArray corpo =
        envelope(EnvioWrapperNs, "EnviarLoteEventos", "loteEventos", lote(evento, nrInscEmpregador, nrInscTransmissor));
    if (!postar(url, EnvioAction, corpo, aberto.c, *aberto.senha, m_arquivoCA, m_prazos, m_interrompido, resposta,
                retorno, m_falhaGeral))
        return false;

    const Doc doc = lerXml(resposta);
    // Each lookup passes null along, so unreadable XML, a missing envelope and a missing status
    // all end in the single test of numerico.
    xmlNode *esocial = doc ? documentoDaResposta(doc) : nullptr;
    xmlNode *retornoEnvio = filho(esocial, "retornoEnvioLoteEventos");
    xmlNode *status = filho(retornoEnvio, "status");
    bool numerico = false;
    const int cd = codigoResposta(status, &numerico);
    if (!numerico) {
        // Not the service's return document: whatever answers at that address would answer the next alike.
        m_falhaGeral = true;
        retorno = RespostaIlegivel;
        return false;
    }
    const QString recebido = texto(caminho(retornoEnvio, {"dadosRecepcaoLote", "protocoloEnvio"}));
    // Acceptance needs both the code and a protocol number. A 201 without a number could not be
    // queried later, so it falls through to the failure below.
    if (cd == 201 && !recebido.isEmpty()) {
        protocolo = recebido;
        retorno = documentoProprio(esocial);
        return true;
    }
    retorno = (QStringList{codigoEDescricao(status)} + ocorrencias(status)).join(QStringLiteral("\r\n"));
    return false;
}

// True means a final answer: a filled nrRecibo says accepted, an empty one says refused with the
// reasons in mensagem. False with an empty mensagem means still being processed. False with a
// mensagem is a failure or an unexpected code.
bool ESocialTransmissorHttps::ConsultarLoteEventos(const QString &protocolo, const QString &certificado,
                                                   const QString &senha, qint16 tpAmb, QString &mensagem,
                                                   QString &nrRecibo, QString &xmlRetorno)
{
    mensagem.clear();
    nrRecibo.clear();
    xmlRetorno.clear();
    // A failure before any reply: one plain line, which the caller shows in place of a message.
    const auto falha = [&mensagem, &xmlRetorno](const QString &causa) {
        mensagem = causa;
        xmlRetorno = causa;
        return false;
    };
    m_falhaGeral = true;
    if (!initialiseLibraries())
        return falha(SemBibliotecas);
    QString url, erro;
    if (!urlDoAmbiente(m_servicos, tpAmb, false, url, erro))
        return falha(erro);
    QByteArray resposta;
    if (!this->certificado(certificado, senha, erro))
        return falha(erro);
    // From here on postar or an unreadable reply decides whether the failure is general.
    m_falhaGeral = false;
    const AssinadorESocial::Aberto &aberto = *m_assinador.dados();
    QByteArray consulta = "<eSocial xmlns=\"";
    consulta += ConsultaNs;
    consulta += "\"><consultaLoteEventos><protocoloEnvio>" + escapado(protocolo.trimmed())
                + "</protocoloEnvio></consultaLoteEventos></eSocial>";
    if (!postar(url, ConsultaAction, envelope(ConsultaWrapperNs, "ConsultarLoteEventos", "consulta", consulta),
                aberto.c, *aberto.senha, m_arquivoCA, m_prazos, m_interrompido, resposta, erro, m_falhaGeral))
        return falha(erro);

    const Doc doc = lerXml(resposta);
    xmlNode *esocial = doc ? documentoDaResposta(doc) : nullptr;
    xmlNode *retornoLote = filho(esocial, "retornoProcessamentoLoteEventos");
    xmlNode *status = filho(retornoLote, "status");
    bool numerico = false;
    const int cd = codigoResposta(status, &numerico);
    if (!numerico) {
        // Not the service's return document: whatever answers at that address would answer the next alike.
        m_falhaGeral = true;
        return falha(RespostaIlegivel);
    }
    const QString documento = documentoProprio(esocial);

    if (cd == 101 || cd == 301) {  // not processed yet: ask again later
        xmlRetorno = documento;
        return false;
    }
    // The batch has been processed, which says nothing yet about the event: its own code is nested
    // deeper.
    if (cd == 201 || cd == 202) {
        // The names repeat because the event's result is a complete eSocial document embedded in
        // the batch's reply, with a retornoEvento of its own.
        xmlNode *doEvento = caminho(retornoLote, {"retornoEventos", "evento", "retornoEvento", "eSocial", "retornoEvento"});
        xmlNode *processamento = filho(doEvento, "processamento");
        bool eventoNumerico = false;
        const int cdEvento = codigoResposta(processamento, &eventoNumerico);
        if (!eventoNumerico) {
            m_falhaGeral = true;
            return falha(RespostaIlegivel);
        }
        const QString recibo = texto(caminho(doEvento, {"recibo", "nrRecibo"}));
        xmlRetorno = documento;
        // Event code 202 with a receipt is accepted, whereas 401, or 201 without a receipt, goes
        // to the rejection text. Both ways the method returns true, because the answer is final.
        if ((cdEvento == 201 || cdEvento == 202) && !recibo.isEmpty()) {
            nrRecibo = recibo;
            mensagem = QStringLiteral("Evento aceito. Recibo: %1").arg(recibo);
        } else {
            mensagem = rejeicao(processamento);
        }
        return true;
    }
    xmlRetorno = documento;
    if (cd >= 401 && cd <= 405) {  // the batch itself was refused: a definitive answer
        mensagem = rejeicao(status);
        return true;
    }
    // Any remaining code, such as 500, is passed on as text with false, leaving the batch without
    // a final answer.
    mensagem = codigoEDescricao(status);
    return false;
}

} // namespace talvora
