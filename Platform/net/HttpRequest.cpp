#include "HttpRequest.h"

namespace platform {

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::postForm(std::string url, HttpFields fields) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.bodyKind = Body::Form;
    r.fields = std::move(fields);
    return r;
}

HttpRequest HttpRequest::postMultipart(std::string url, HttpFields fields,
                                       std::vector<FilePart> files) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.bodyKind = Body::Multipart;
    r.fields = std::move(fields);
    r.files = std::move(files);
    return r;
}

HttpRequest HttpRequest::postRaw(std::string url, std::string body, std::string contentType) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.bodyKind = Body::Raw;
    r.body = std::move(body);
    r.bodyContentType = std::move(contentType);
    return r;
}

HttpRequest HttpRequest::download(std::string url, std::string path) {
    HttpRequest r;
    r.url = std::move(url);
    r.downloadPath = std::move(path);
    return r;
}

HttpRequest HttpRequest::stream(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeout = 0;
    return r;
}

std::string HttpRequest::encodedBody() const {
    switch (bodyKind) {
    case Body::Raw: return body;
    case Body::Form: return PercentEncoding::encodeForm(fields);
    default: return {};
    }
}

} // namespace platform
