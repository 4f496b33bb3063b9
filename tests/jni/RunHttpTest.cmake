# Makes a test certificate authority, a server certificate it signs (for 127.0.0.1) and a rogue
# self-signed one, puts the authority alone into a trust store, and runs HttpTest in a JVM that
# trusts that store only.
# cmake -DJAVA= -DKEYTOOL= -DLIBRARY_DIR= -DCLASSPATH= -DWORK_DIR= -P RunHttpTest.cmake
set(pass blaze-test)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(keytool)
  execute_process(COMMAND "${KEYTOOL}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "keytool ${ARGN}: ${out}${err}")
  endif()
endfunction()

set(store -storetype PKCS12 -storepass ${pass} -keypass ${pass})
set(key -keyalg EC -groupname secp256r1 -validity 2)
keytool(-genkeypair -alias ca -dname "CN=blaze test authority" -ext bc:c ${key} -keystore ca.p12 ${store})
keytool(-exportcert -rfc -alias ca -keystore ca.p12 -file ca.pem ${store})
keytool(-genkeypair -alias server -dname "CN=127.0.0.1" ${key} -keystore server.p12 ${store})
keytool(-certreq -alias server -keystore server.p12 -file server.csr ${store})
keytool(-gencert -rfc -alias ca -keystore ca.p12 -infile server.csr -outfile server.pem
        -ext san=ip:127.0.0.1 -ext eku=serverAuth -validity 2 ${store})
keytool(-importcert -noprompt -alias ca -file ca.pem -keystore server.p12 ${store})
keytool(-importcert -alias server -file server.pem -keystore server.p12 ${store})
keytool(-genkeypair -alias rogue -dname "CN=127.0.0.1" -ext san=ip:127.0.0.1 ${key} -keystore rogue.p12 ${store})
keytool(-importcert -noprompt -alias ca -file ca.pem -keystore trust.p12 ${store})

execute_process(COMMAND "${JAVA}" -Xcheck:jni -Djava.library.path=${LIBRARY_DIR}
                        -Djavax.net.ssl.trustStore=${WORK_DIR}/trust.p12
                        -Djavax.net.ssl.trustStorePassword=${pass} -Djavax.net.ssl.trustStoreType=PKCS12
                        -cp "${CLASSPATH}" jp.mori.blaze.test.HttpTest "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}")
if(NOT rc EQUAL 0 OR err MATCHES "WARNING in native method|FATAL ERROR in native method")
  message(FATAL_ERROR "HttpTest failed (${rc}):\n${err}")
endif()
