#!/usr/bin/env bash
# The baseline of the road benchmark: the client's work from link to upload as a shell script
# does it, the same five HTTPS requests with curl and one signature with pkcs11-tool through
# the same token module.
# Usage: road_baseline.sh BASE_URL TOKEN JWT CA_FILE MODULE TOKEN_LABEL PIN WORK_DIR
set -euo pipefail
base=$1 token=$2 jwt=$3 ca_file=$4 module=$5 token_label=$6 pin=$7 work=$8
session="$base/api/v1/signature-sessions/$token"
curl_common=(--silent --show-error --fail --cacert "$ca_file" --cookie "$work/cookies" --cookie-jar "$work/cookies"
  --header "User-Agent: Vantorel Enroller" --header "Accept: application/json")
bearer=(--header "Authorization: Bearer $jwt")

curl "${curl_common[@]}" "$base/api/update?appId=vaduru&version=1.4.1" > /dev/null
curl "${curl_common[@]}" "${bearer[@]}" --request POST --data '' "$session/accept" > /dev/null
curl "${curl_common[@]}" "${bearer[@]}" "$session/ready-for-signing" > /dev/null
answer=$(curl "${curl_common[@]}" "${bearer[@]}" "$session/download-document")
[[ $answer =~ \"data\"[[:space:]]*:[[:space:]]*\"([^\"]*)\" ]]
printf '%s' "${BASH_REMATCH[1]}" | base64 --decode > "$work/hash"
pkcs11-tool --module "$module" --token-label "$token_label" --login --pin "$pin" --sign --mechanism ECDSA \
  --label vantorel --signature-format openssl --input-file "$work/hash" --output-file "$work/signature" 2> /dev/null
signature=$(base64 --wrap=0 "$work/signature")
curl "${curl_common[@]}" "${bearer[@]}" --header "Content-Type: application/json" \
  --data "{\"data\":\"$signature\"}" "$session/upload-signature" > /dev/null
