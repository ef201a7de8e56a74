#!/bin/sh
# Regenerates the DEVELOPMENT-ONLY keys in this folder: a local CA, a loopback server
# certificate signed by it, and the minisign key that signs the stub installer.
# Never use any of these for a real release.
set -eu
cd "$(dirname "$0")"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Merova Development CA (not for production)" \
  -keyout dev-ca.key -out dev-ca.crt -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr
printf 'subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA dev-ca.crt -CAkey dev-ca.key -CAcreateserial -days 3650 -extfile server.ext -out server.crt
rm -f server.csr server.ext dev-ca.srl
rm -f minisign.key minisign.pub
minisign -G -W -p minisign.pub -s minisign.key
sh ./sign-installer.sh
